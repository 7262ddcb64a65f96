// SPDX-License-Identifier: GPL-3.0-or-later
// The props window's services in the running client (see props_window_control.h).
#include "app/props_window_control.h"

#include "app/client_parts.h"
#include "app/input_windows.h"
#include "app/install.h"
#include "app/room_view_control.h"
#include "avatars/av_macro.h"
#include "avatars/prop_image.h"
#include "avatars/record_file.h"
#include "avatars/ui/av_editor_form.h"
#include "avatars/ui/named_av_macros_form.h"
#include "avatars/ui/props_form.h"
#include "common/text_codec.h"
#include "connection/client_context.h"
#include "connection/room_reset.h"
#include "room/own_av.h"
#include "room/prop_wearing.h"
#include "shell/default_av.h"
#include "shell/ui/client_windows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qo::app {

namespace {

// Routes the actions of the props window to the objects that carry them out. Wearing actions go to
// m_wearing, which is null until attachWearing runs; before that they do nothing, except storing a
// prop and getting naked, which fall back to the own-AV model. Set actions go to m_setCommands,
// which is built from the same m_sets as the preview and the wearing object. The remaining actions
// bring up another window or hand it data.
void showAndRaise(QWidget *w)
{
    if (!w)
        return;
    w->show();
    w->raise();
}

} // namespace

// The members are built in the order the header declares them, so m_sets must stay declared before
// m_preview and m_setCommands, which both receive it. m_setCommands also gets *this while
// m_wearing is not built yet.
PropsWindowControl::PropsWindowControl(ClientParts &parts)
    : m_parts(parts), m_sets(parts.shell.activePropSetFile, parts.settings, parts.chatLog), m_preview(m_sets),
      m_setCommands(m_sets, parts.shell.avMacros, parts.settings, parts.prompts(), parts.chatLog, *this)
{
}

// Defined here because the header only forward-declares room::PropWearing, and unique_ptr needs
// the full type to delete it.
PropsWindowControl::~PropsWindowControl() = default;

// The context, own AV and room view are dereferenced without a check, so all three must exist
// before this call.
void PropsWindowControl::attachWearing()
{
    m_wearing = std::make_unique<room::PropWearing>(*m_parts.context, m_parts.staff, *m_parts.ownAv, m_sets,
                                                    *m_parts.roomView, m_parts.prompts());
}

// Only one path runs: once wearing is attached, its answer is final, even when it is false. With
// neither wearing nor an own AV the result is false.
bool PropsWindowControl::putPropClick()
{
    if (m_wearing)
        return m_wearing->putProp();
    return m_parts.ownAv && m_parts.ownAv->putPropsInSet();
}

void PropsWindowControl::getNaked2Click()
{
    if (m_wearing)
        m_wearing->getNaked();
    else if (m_parts.ownAv)
        m_parts.ownAv->goNaked();
}

void PropsWindowControl::wearSelected()
{
    if (m_wearing)
        m_wearing->wearSelected();
}

void PropsWindowControl::addSelected()
{
    if (m_wearing)
        m_wearing->addSelected();
}

void PropsWindowControl::stripPressed(int k, bool leftButton)
{
    if (m_wearing)
        m_wearing->stripPressed(k, leftButton);
}

void PropsWindowControl::putProp2()
{
    if (m_wearing)
        m_wearing->putProp2();
}

void PropsWindowControl::swapLeft()
{
    if (m_wearing)
        m_wearing->swapLeft();
}

void PropsWindowControl::swapRight()
{
    if (m_wearing)
        m_wearing->swapRight();
}

void PropsWindowControl::copyTo2nd()
{
    if (m_wearing)
        m_wearing->copyTo2nd();
}

void PropsWindowControl::deleteProp()
{
    if (m_wearing)
        m_wearing->deleteProp();
}

void PropsWindowControl::insertProps()
{
    if (m_wearing)
        m_wearing->insertProps();
}

void PropsWindowControl::stripIconReleased(int x)
{
    if (m_wearing)
        m_wearing->stripIconReleased(x);
}

void PropsWindowControl::sendIntoProps()
{
    QString error;
    // left(28) keeps at most 28 bytes; a shorter hash is used whole.
    const QByteArray id = shell::getAvHash().left(28);
    if (!m_preview.store(id, connection::todayStamp(m_parts.timers.today()), &error))
        m_parts.chatLog.addChatLine(text::toWire(error));
}

// Flips the stored setting first and then fits the form to it: unchecked becomes checked with the
// tall height, and the next call goes back to the short one. The width stays as it is.
void PropsWindowControl::showSecondSet()
{
    ClientParts &p = m_parts;
    const bool show = !p.settings.checked(Setting::ShowSecondPropSet);
    p.settings.setChecked(Setting::ShowSecondPropSet, show);
    if (QWidget *form = p.windows->window("PropsForm"))
        form->resize(form->width(), show ? p.shell.propsFormTallHeight : p.shell.propsFormShortHeight);
}

void PropsWindowControl::showNamedAvs()
{
    avatars::ui::NamedAVMacrosForm *form = m_parts.windows->namedAvMacrosForm();
    if (!form)
        return;
    form->refreshList();
    showAndRaise(form);
}

void PropsWindowControl::makeAv()
{
    showAndRaise(m_parts.windows->window("AVImporterForm"));
}

void PropsWindowControl::editProp()
{
    if (!m_sets.hasSelected())
        return;
    QString error;
    // A failed read leaves prop empty and its reason in error, which is shown in a prompt; the
    // editor is then left untouched.
    const auto prop = m_sets.activeSet().read(m_sets.selected(), &error);
    if (!prop) {
        m_parts.prompts().showMessage(error);
        return;
    }
    // The seven anchors travel by position, index 0 to 6 being the numeric value of
    // avatars::Anchor, so renumbering that enum changes what the editor receives.
    std::array<int, 7> anchors{};
    for (int a = 0; a < 7; ++a)
        anchors[static_cast<std::size_t>(a)] = prop->anchor(static_cast<avatars::Anchor>(a));
    if (avatars::ui::AVEditorForm *editor = m_parts.windows->avEditorForm())
        editor->receiveProp(avatars::propToImage(*prop), anchors, prop->gridPos(), prop->delay());
}

void PropsWindowControl::saveProp()
{
    m_setCommands.saveProp();
}

void PropsWindowControl::openSet(const QString &row)
{
    m_setCommands.openSet(row);
}

void PropsWindowControl::newSet()
{
    m_setCommands.newSet();
}

void PropsWindowControl::saveSetAs()
{
    m_setCommands.saveSetAs();
}

void PropsWindowControl::showAvMacroThumb(int n, const avatars::PropRec &prop)
{
    if (m_parts.inputWindows)
        m_parts.inputWindows->showAvMacroThumb(n, prop);
}

void PropsWindowControl::wearNamedAv(const QString &name)
{
    if (m_parts.ownAv)
        m_parts.ownAv->wearNamedAvMacro(name);
}

void attachPropsWindow(ClientParts &p)
{
    p.propsWindow->attachWearing();
}

} // namespace qo::app
