// SPDX-License-Identifier: GPL-3.0-or-later
// Transfers in the running client: the prop, blob and file transfer tags, the profile tags, the
// prop upload, and the main window's transfer gauge and status label that show them.
#include "app/client_parts.h"
#include "app/install.h"
#include "app/window_list_sink.h"
#include "common/text_codec.h"
#include "connection/prop_upload.h"
#include "connection/transfer_tags.h"
#include "shell/client_core.h"
#include "shell/ui/client_windows.h"
#include "shell/ui/form1.h"

#include <QLabel>
#include <QProgressBar>

namespace qo::app {

namespace {

// The transfer gauge and status label of the main window's chat panel.
class MainWindowTransferDisplay final : public connection::TransferDisplay {
public:
    explicit MainWindowTransferDisplay(ClientParts &p) : m_parts(p) {}
    void setGauge(int progress, bool visible) override
    {
        if (QProgressBar *bar = find<QProgressBar>("ProgressBar1")) {
            bar->setValue(progress);
            bar->setVisible(visible);
        }
    }
    void setGaugeMaximum(int maximum) override
    {
        if (QProgressBar *bar = find<QProgressBar>("ProgressBar1"))
            bar->setMaximum(maximum);
    }
    void setStatus(const QByteArray &text) override
    {
        if (QLabel *label = find<QLabel>("TransferStatusDisplay"))
            label->setText(text::fromWire(text));
    }

private:
    template <class W>
    W *find(const char *name) const
    {
        shell::ui::Form1 *form1 = m_parts.windows ? m_parts.windows->form1() : nullptr;
        return form1 ? form1->findChild<W *>(QString::fromLatin1(name)) : nullptr;
    }
    ClientParts &m_parts;
};

} // namespace

void installTransfers(ClientParts &p)
{
    connection::SessionState &session = p.core->session();
    LineSender *sender = &p.core->connection();
    p.transferDisplay = std::make_unique<MainWindowTransferDisplay>(p);
    p.listSink = std::make_unique<WindowListSink>(
        [&p](const QByteArray &name) { return p.windows ? p.windows->window(name) : nullptr; },
        [&p] {
            QList<QWidget *> all;
            if (p.windows)
                for (const QByteArray &name : p.windows->windowNames())
                    all << p.windows->window(name);
            return all;
        });

    connection::TransferHooks h;
    h.chat = &p.chatLog;
    h.sender = sender;
    h.users = &p.users;
    h.local = &p.local;
    h.room = &p.room;
    h.display = p.transferDisplay.get();
    h.windows = p.listSink.get();
    h.requestRedraw = [&p] { p.frame.requestRedraw(); };
    p.transfers = std::make_unique<connection::TransferTags>(session, p.settings, std::move(h));
    p.transfers->install(p.core->dispatcher());

    connection::PropUpload::Hooks uh;
    uh.cancelled = [&session] { return session.shuttingDown.load(); };
    p.propUpload = std::make_unique<connection::PropUpload>(*p.transfers, sender, p.transferDisplay.get(), uh);
    p.uploader.target = p.propUpload.get();
}

} // namespace qo::app
