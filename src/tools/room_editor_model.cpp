// SPDX-License-Identifier: GPL-3.0-or-later
// The room editor's record transfers and navigators.
#include "tools/room_editor_model.h"

#include "common/numbers.h"
#include "common/prompts.h"
#include "common/text_codec.h"
#include "tools/room_editor_fields.h"

namespace qo::tools {

namespace {

// Keeps the texts and boxes of the editor's controls in maps keyed by object name and moves values
// between them and the private room record. The store methods read the maps and write the record;
// the show methods go the other way. Each list shows one element at a time, and its number label,
// held in the same text map, tells which one, so the shown element has to be stored before its
// label moves. step() does this for one list and fold() for the whole editor. A number that does
// not convert can stop either of them, with the earlier fields already stored.
constexpr const char *kSpotControls[] = {"RmSpotXEdit",      "RmSpotYEdit",           "RmSpotZEdit",
                                         "RmSpotWidthEdit",  "RmSpotHeightEdit",      "RmSpotTargetEdit",
                                         "RmSpotTargetValueEdit", "RmSpotURLTarget", "RMSpotClickAVNumber",
                                         "RmSpotDefaultEdit", "SRSpotDontMoveCheckBox"};
// The array order is the order of storing: a bad number in one edit leaves the controls before it
// written and those after it untouched.
constexpr const char *kStateControls[] = {"RmSpotStateTarget", "RmSpotStateURLNumber", "RmSpotStateValue",
                                          "RmSpotStateDelay",  "RMSpotStateMedia",     "RMSpotStateImage",
                                          "RmSpotStateAVNumber", "RMSpotStateImageX", "RMSpotStateImageY",
                                          "RmSpotStateImageZ"};
constexpr const char *kLabelControls[] = {"SRLabelsEdit",  "SRLabelsURLNumber", "SRLabelIsVisibleCheckBox",
                                          "SRLabelsXEdit", "SRLabelsYEdit",     "SRLabelsZEdit",
                                          "SRLabelsREdit", "SRLabelsGEdit",     "SRLabelsBEdit",
                                          "SRLabelsAEdit", "SRLabelsSEdit"};
constexpr const char *kWebControls[] = {"WebURLEdit", "WebXEdit", "WebYEdit", "WebWEdit", "WebHEdit"};

struct ListRange {
    int last;
    bool wraps;
};

// Elements run from 1 to `last`. At either end a wrapping list goes round, while the others stay
// where they are.
ListRange rangeOf(EditorList list)
{
    switch (list) {
    case EditorList::State: return {kShownStates, false};
    case EditorList::Web: return {connection::kWebSpotCount, false};
    case EditorList::Url: return {connection::kRoomTableSize, true};
    case EditorList::AvSlot: return {connection::kRoomAvCount, true};
    default: return {connection::kRoomTableSize, false};
    }
}

// URL navigator only: "rm# " loses the blank after "#" as long as one follows.
QString normalisedUrl(QString url)
{
    // Each pass drops one blank, so "RM#  5" becomes "RM# 5" and then "RM#5". The test ignores
    // case, but the letters keep the case they were typed in.
    while (url.left(4).toLower() == QStringLiteral("rm# "))
        url.remove(3, 1);
    return url;
}

} // namespace

RoomEditorModel::RoomEditorModel(Prompts &prompts, QObject *parent) : QObject(parent), m_prompts(prompts)
{
    for (EditorList list : {EditorList::Spot, EditorList::Label, EditorList::Url, EditorList::Image,
                            EditorList::Media, EditorList::Web, EditorList::AvSlot})
        m_texts.insert(numberLabel(list), QStringLiteral("1"));
    // State 0 lies outside the stored range, so until showRecord() sets the label to 1,
    // storeState() writes no state fields.
    m_texts.insert(numberLabel(EditorList::State), QStringLiteral("0"));
    m_texts.insert("SREditorRoomNumber", QStringLiteral("0"));
    m_texts.insert("SRSpotAccessLevelEdit", QStringLiteral("0"));
}

const char *RoomEditorModel::numberLabel(EditorList list)
{
    switch (list) {
    case EditorList::Spot: return "SRSpotNumber";
    case EditorList::State: return "SRStateNumber";
    case EditorList::Label: return "SRLabelNumber";
    case EditorList::Url: return "SRURLNumber";
    case EditorList::Image: return "SRImageNumber";
    case EditorList::Media: return "SRMediaNumber";
    case EditorList::Web: return "SRWebNumber";
    case EditorList::AvSlot: return "SRAVNumber";
    }
    return "";
}

QString RoomEditorModel::text(QByteArrayView control) const
{
    return m_texts.value(control.toByteArray());
}

void RoomEditorModel::setText(QByteArrayView control, const QString &text)
{
    // The text must be in the map before the guard runs, because guardRange() reads it back from
    // there and may replace it. No signal is sent here.
    m_texts.insert(control.toByteArray(), text);
    guardRange(control);
}

bool RoomEditorModel::checked(QByteArrayView box) const
{
    return m_checks.value(box.toByteArray());
}

void RoomEditorModel::setChecked(QByteArrayView box, bool on)
{
    m_checks.insert(box.toByteArray(), on);
}

void RoomEditorModel::setKindIndex(int index)
{
    // An index outside the list becomes -1, which storeKind() takes as "leave the stored code
    // alone".
    m_kindIndex = index >= 0 && index < int(spotKinds().size()) ? index : -1;
}

void RoomEditorModel::setRoomKindIndex(int index)
{
    // With -1, fold() leaves the record's room kind as it is.
    m_roomKindIndex = index >= 0 && index <= 2 ? index : -1;
}

QString RoomEditorModel::gridRow(int row) const
{
    return row >= 0 && row < kGridRows ? m_grid[row] : QString();
}

void RoomEditorModel::setGridRow(int row, const QString &id)
{
    if (row >= 0 && row < kGridRows)
        m_grid[row] = id;
}

int RoomEditorModel::shown(EditorList list) const
{
    return leadingDigits(text(numberLabel(list)));
}

void RoomEditorModel::setNumber(EditorList list, int n)
{
    // Writes the map directly, without the range guard; callers pass a number they have already
    // limited.
    m_texts.insert(numberLabel(list), QString::number(n));
}

// The typed value's leading number, 0 when there is none; out of range, the text is rewritten.
void RoomEditorModel::guardRange(QByteArrayView control)
{
    struct Guard {
        const char *control;
        int high;
    };
    static constexpr Guard kGuards[] = {
        {"SRNumberOfAVsUsed", connection::kRoomAvCount},
        {"SRRoomMaxOccupants", 24},
        {"SRRoomArrivalPropNumber", connection::kRoomAvCount},
        {"SRRoomLandingZoneZ", 255},
    };
    // A value within range keeps its text exactly as typed, so trailing characters survive here
    // and are judged later by strictInteger(). For the occupants edit, "30" becomes "24" while
    // "24" stays. An empty edit reads as 0 and stays empty until zeroIfEmpty() fills it.
    for (const Guard &g : kGuards) {
        if (control != QByteArrayView(g.control))
            continue;
        const int v = leadingDigits(text(control));
        if (v < 0)
            m_texts.insert(g.control, QStringLiteral("0"));
        else if (v > g.high)
            m_texts.insert(g.control, QString::number(g.high));
    }
}

// Copies one control into the record at a 1-based element number. Only a numeric edit can give
// false; boxes, texts and names without a field entry give true.
bool RoomEditorModel::storeField(const char *control, int index, int state)
{
    const EditorField *f = editorField(control);
    if (!f)
        return true;
    if (f->kind == FieldKind::Check) {
        writeNumber(m_room, *f, index, state, checked(control) ? 1 : 0);
        return true;
    }
    if (f->kind == FieldKind::Text) {
        writeText(m_room, *f, index, text(control));
        return true;
    }
    // The range accepted here is 32 bits, wider than the fields. writeNumber() keeps the low bits
    // of the field's kind, so 300 in a Byte field is stored as 44.
    const QString typed = text(control);
    const std::optional<int> v = strictInteger(typed);
    if (!v) {
        m_prompts.showMessage(conversionError(typed));
        return false;
    }
    writeNumber(m_room, *f, index, state, *v);
    return true;
}

// Stops at the first failure, so the user gets one message at a time, and the fields before it
// stay stored.
bool RoomEditorModel::storeFields(std::initializer_list<const char *> controls, int index, int state)
{
    for (const char *c : controls)
        if (!storeField(c, index, state))
            return false;
    return true;
}

void RoomEditorModel::showField(const char *control, int index, int state)
{
    const EditorField *f = editorField(control);
    if (!f)
        return;
    // The value goes into the map without guardRange(), so a number in the record above a guard's
    // limit is shown as it is stored.
    const QString v = readField(m_room, *f, index, state);
    if (f->kind == FieldKind::Check)
        m_checks.insert(control, v == QStringLiteral("1"));
    else
        m_texts.insert(control, v);
}

// Needed before storeField() because strictInteger() gives nothing for an empty text, which would
// bring up the conversion message.
void RoomEditorModel::zeroIfEmpty(std::initializer_list<const char *> controls)
{
    for (const char *c : controls)
        if (text(c).isEmpty())
            m_texts.insert(c, QStringLiteral("0"));
}

// By caption; with no entry selected (a code outside the table) the stored code stays.
bool RoomEditorModel::storeKind(int spot)
{
    if (m_kindIndex < 0)
        return true;
    const std::optional<int> code = kindCodeOfCaption(QString::fromLatin1(spotKinds()[m_kindIndex].caption));
    if (code)
        m_room.setSpotByte(spot, connection::SpotByte::Kind, static_cast<std::uint8_t>(*code));
    return true;
}

void RoomEditorModel::showKind(int spot)
{
    // A code outside the table selects nothing, and storeKind() then skips the write, so an
    // unlisted code survives being shown and stored again.
    m_kindIndex = kindIndexOfCode(m_room.spotByte(spot, connection::SpotByte::Kind)).value_or(-1);
}

bool RoomEditorModel::storeSpot(int spot)
{
    // The kind is written first and cannot fail, so it is stored even when one of the numbers
    // below stops the rest.
    storeKind(spot);
    for (const char *c : kSpotControls)
        if (!storeField(c, spot))
            return false;
    return true;
}

// The State arrows pass true for `zeroImageZ`. The Spot arrows pass false, so an empty Z edit
// reaches the strict reading there. fold() also passes false, but has already filled that edit.
bool RoomEditorModel::storeState(int spot, int state, bool zeroImageZ)
{
    // Runs before the state check, so these edits are filled even when no state is stored.
    zeroIfEmpty({"RMSpotStateImageX", "RMSpotStateImageY"});
    if (zeroImageZ)
        zeroIfEmpty({"RmSpotStateImageZ"});
    if (state < 1 || state > kShownStates)
        return true; // state 0 is never shown, so never stored
    for (const char *c : kStateControls)
        if (!storeField(c, spot, state))
            return false;
    return true;
}

bool RoomEditorModel::storeLabel(int label)
{
    for (const char *c : kLabelControls)
        if (!storeField(c, label))
            return false;
    return true;
}

bool RoomEditorModel::storeWeb(int web)
{
    for (const char *c : kWebControls)
        if (!storeField(c, web))
            return false;
    return true;
}

// Writes all the rows, empty ones included, so clearing a grid row clears that prop ID in the
// slot. Grid rows count from 0 and the record's from 1.
void RoomEditorModel::storeGrid(int slot)
{
    for (int r = 0; r < kGridRows; ++r)
        m_room.setRoomAvPropId(slot, r + 1, text::toWire(m_grid[r]));
}

void RoomEditorModel::showSpot(int spot)
{
    showKind(spot);
    for (const char *c : kSpotControls)
        showField(c, spot);
}

void RoomEditorModel::showState(int spot, int state)
{
    for (const char *c : kStateControls)
        showField(c, spot, state);
}

void RoomEditorModel::showLabel(int label)
{
    for (const char *c : kLabelControls)
        showField(c, label);
}

void RoomEditorModel::showWeb(int web)
{
    for (const char *c : kWebControls)
        showField(c, web);
}

void RoomEditorModel::showGrid(int slot)
{
    for (int r = 0; r < kGridRows; ++r)
        m_grid[r] = text::fromWire(m_room.roomAvPropId(slot, r + 1));
}

// Replaces what the controls show with the record's values. Typed text that was not folded first
// is lost.
void RoomEditorModel::showRecord(int roomNumber)
{
    m_texts.insert("SREditorRoomNumber", QString::number(roomNumber));
    // The combo box is left out because its selection lives in m_roomKindIndex, not in the text
    // map. The element number 1 has no effect on room fields.
    for (const EditorField &f : editorFields())
        if (f.scope == FieldScope::Room && QByteArrayView(f.control) != "RoomKindComboBox")
            showField(f.control, 1);
    const int kind = m_room.roomKind();
    // A kind above 2 has no entry in the combo box; -1 keeps fold() from overwriting it.
    m_roomKindIndex = kind <= 2 ? kind : -1;
    for (EditorList list : {EditorList::Spot, EditorList::State, EditorList::Label, EditorList::Url,
                            EditorList::Image, EditorList::Media, EditorList::Web, EditorList::AvSlot})
        setNumber(list, 1);
    showSpot(1);
    showState(1, 1);
    showLabel(1);
    showField("SRURLsEdit", 1);
    showField("SRImageEdit", 1);
    showField("SRMediaEdit", 1);
    showWeb(1);
    showGrid(1);
    // Sent last, so that a listener repaints from a complete set of labels, texts and boxes.
    emit controlsChanged();
}

// Not all or nothing: each part is written as it is reached, and a false result leaves the record
// with the parts before the bad number changed.
bool RoomEditorModel::fold()
{
    const int spot = shown(EditorList::Spot), state = shown(EditorList::State);
    // 1. Empty numeric edits count as 0.
    zeroIfEmpty({"SRRoomMovieX", "SRRoomMovieY", "WebXEdit", "WebYEdit", "WebWEdit", "WebHEdit", "SRLabelsXEdit",
                 "SRLabelsYEdit", "SRLabelsZEdit", "SRLabelsURLNumber", "SRLabelsREdit", "SRLabelsGEdit",
                 "SRLabelsBEdit", "SRLabelsAEdit", "SRLabelsSEdit", "SRRoomAccessLevel", "SRRoomArrivalPropNumber",
                 "SRNumberOfAVsUsed", "SRRoomMaxOccupants", "SRRoomLandingZoneX", "SRRoomLandingZoneY",
                 "SRRoomLandingZoneZ", "RmSpotStateTarget", "RmSpotStateURLNumber", "RmSpotStateValue",
                 "RmSpotStateDelay", "RMSpotStateMedia", "RMSpotStateImage", "RmSpotStateAVNumber",
                 "RMSpotStateImageX", "RMSpotStateImageY", "RmSpotStateImageZ", "RmSpotDefaultEdit",
                 "RMSpotClickAVNumber", "RmSpotURLTarget", "RmSpotTargetValueEdit", "RmSpotTargetEdit",
                 "RmSpotHeightEdit", "RmSpotWidthEdit", "RmSpotZEdit", "RmSpotYEdit", "RmSpotXEdit",
                 "SRSpotAccessLevelEdit"});
    // Sent before any number is read, so the filled-in zeros appear even if the fold stops further
    // down.
    emit controlsChanged();
    // 2. The room's own fields and flags.
    storeField("SRRoomName", 1);
    if (m_roomKindIndex >= 0)
        m_room.setRoomKind(static_cast<std::uint8_t>(m_roomKindIndex));
    if (!storeFields({"SRRoomOwner", "SRRoomOwnerPassword", "SRRoomUserPassword", "SRRoomEnterSound", "SRRoomScript",
                      "SRRoomAccessLevel", "SRRoomMaxOccupants", "SRRoomLandingZoneX", "SRRoomLandingZoneY",
                      "SRRoomLandingZoneZ", "SRRoomMovie", "SRRoomMovieX", "SRRoomMovieY", "SRRoomImage1",
                      "SRIsGateCheckBox", "SRIsJailCheckBox", "SRIsPropRoom", "SRIsHiddenCheckBox",
                      "SRIsStaffCheckBox", "SRIsOwnerCheckBox", "SRIsMemberCheckBox", "SRIsPrivateCheckBox",
                      "SRForceSmallCheckBox", "SRMovieOnCheckBox", "SRHideNameCheckBox"},
                     1))
        return false;
    // 3. The arrival AV, the shown AV slot, the AV count.
    if (!storeField("SRRoomArrivalPropNumber", 1))
        return false;
    // The grid belongs to the slot its label shows; the other slots were stored when step() left
    // them.
    storeGrid(shown(EditorList::AvSlot));
    if (!storeField("SRNumberOfAVsUsed", 1))
        return false;
    // 4. The shown label, web spot, media, picture and URL, the URL as typed.
    if (!storeLabel(shown(EditorList::Label)) || !storeWeb(shown(EditorList::Web)))
        return false;
    // The results of these three are not looked at, so they do not stop the fold.
    storeField("SRMediaEdit", shown(EditorList::Media));
    storeField("SRImageEdit", shown(EditorList::Image));
    storeField("SRURLsEdit", shown(EditorList::Url));
    // 5. The shown spot, then its shown state.
    return storeSpot(spot) && storeState(spot, state, false);
}

bool RoomEditorModel::step(EditorList list, int delta)
{
    const int n = shown(list);
    const ListRange range = rangeOf(list);
    int next = n + delta;
    // Stays true after a wrap. The wrapping lists go by `next` alone, while the others test this
    // flag to stay in place. Past the last URL, `next` becomes 1; below 1, it becomes the last.
    const bool atLimit = next < 1 || next > range.last;
    if (atLimit && range.wraps)
        next = next < 1 ? range.last : 1;
    bool ok = true;
    switch (list) {
    case EditorList::Spot: {
        // The shown state always; the spot's own fields only when another spot is shown.
        ok = storeState(n, shown(EditorList::State), false);
        if (!ok || atLimit)
            break;
        ok = storeSpot(n);
        if (!ok)
            break;
        setNumber(list, next);
        // Another spot opens at its state 1, whichever state was shown before.
        setNumber(EditorList::State, 1);
        showSpot(next);
        showState(next, 1);
        break;
    }
    case EditorList::State: {
        const int spot = shown(EditorList::Spot);
        ok = storeState(spot, n, true);
        if (!ok)
            break;
        if (!atLimit)
            setNumber(list, next);
        // At a limit the same state is shown again from the record. From state 53, a step of +1
        // gives 54, so 53 is stored and reread, and a number cut to its field's width now appears
        // as stored.
        showState(spot, atLimit ? n : next);
        break;
    }
    case EditorList::Label:
        // At a limit nothing is stored and `ok` stays true; the typed text waits in the controls
        // for the next step or fold().
        if (atLimit || !(ok = storeLabel(n)))
            break;
        setNumber(list, next);
        showLabel(next);
        break;
    case EditorList::Url:
        // The cleaned text goes back into the map first because storeField() reads it from there.
        m_texts.insert("SRURLsEdit", normalisedUrl(text("SRURLsEdit")));
        storeField("SRURLsEdit", n);
        setNumber(list, next);
        showField("SRURLsEdit", next);
        break;
    case EditorList::Image:
    case EditorList::Media: {
        const char *edit = list == EditorList::Image ? "SRImageEdit" : "SRMediaEdit";
        if (atLimit)
            break;
        storeField(edit, n);
        setNumber(list, next);
        showField(edit, next);
        break;
    }
    case EditorList::Web:
        if (atLimit || !(ok = storeWeb(n)))
            break;
        setNumber(list, next);
        showWeb(next);
        break;
    case EditorList::AvSlot:
        storeGrid(n);
        setNumber(list, next);
        showGrid(next);
        break;
    }
    // Also sent after a failed conversion, since edits may have been filled with zeros by then.
    emit controlsChanged();
    return ok;
}

// Rereads both from the record, so edits to them that were not stored are replaced.
void RoomEditorModel::showSpotAndState()
{
    const int spot = shownSpot();
    showSpot(spot);
    showState(spot, shown(EditorList::State));
    emit controlsChanged();
}

// Fills the controls only; the record takes these values at the next fold().
void RoomEditorModel::fillRoomEditFields(const QByteArray &userPassword, const QByteArray &ownerPassword,
                                         const QByteArray &owner, const QByteArray &roomName)
{
    m_texts.insert("SRRoomUserPassword", text::fromWire(userPassword));
    m_texts.insert("SRRoomOwnerPassword", text::fromWire(ownerPassword));
    m_texts.insert("SRRoomOwner", text::fromWire(owner));
    m_texts.insert("SRRoomName", text::fromWire(roomName));
    emit controlsChanged();
}

} // namespace qo::tools
