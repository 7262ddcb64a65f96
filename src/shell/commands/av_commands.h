// SPDX-License-Identifier: GPL-3.0-or-later
// The AV command family: my stacking level (OVER, UNDER, SETZ), names on or off, dropping the last
// prop, listing and checking my props, asking the server to delete them, flip, upside down, small,
// and saving and wearing named AV macros. Headless: what it reaches of the windows and the named
// macros is AvCommandHost.
#pragma once

#include "scripting/text_commands.h"
#include "shell/commands/command_context.h"

#include <QByteArray>

namespace qo::connection {
struct AvRec;
struct SessionState;
}

namespace qo::shell {

class AvCommandHost {
public:
    virtual ~AvCommandHost() = default;
    virtual QByteArray appDir() = 0; // with its trailing "/"
    virtual void setShowNames(bool on) = 0;
    virtual void sendAvChange() = 0;  // my AV announced
    virtual void clickNaked() = 0;    // the log window's NakedSpeedButton
    virtual void clickSaveAv() = 0;   // the log window's SaveAVSpeedButton
    virtual bool hasModerationRights() = 0;
    virtual void saveNamedAvMacro(const QByteArray &name) = 0;
    virtual void wearNamedAvMacro(const QByteArray &name) = 0;
};

// The IDs of props 1..frameCount of `av`, empty ones skipped, each followed by "|".
QByteArray listPropNames(const connection::AvRec &av);
// A prop's picture on the media server.
QByteArray propPictureAddress(const connection::SessionState &session, const QByteArray &id);
// The prop check page: the room's AVs with moderation rights, else my props. IDs and addresses are
// HTML-escaped, and an address that is not http or https gets no picture.
QByteArray propCheckPage(connection::ClientContext &ctx, bool moderator);

class AvCommands : public scripting::CommandFamily {
public:
    AvCommands(CommandContext &context, AvCommandHost &host) : m_context(context), m_host(host) {}

    void run(QByteArray &line) override;

private:
    void listRows(QByteArray &line);
    void toggleRows(QByteArray &line);
    void checkPage();
    void send(QByteArrayView tag, QByteArrayView payload = {});

    CommandContext &m_context;
    AvCommandHost &m_host;
};

} // namespace qo::shell
