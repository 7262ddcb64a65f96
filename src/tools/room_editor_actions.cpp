// SPDX-License-Identifier: GPL-3.0-or-later
// The room editor's record actions.
#include "tools/room_editor_actions.h"

#include "common/atomic_file.h"
#include "common/numbers.h"
#include "common/prompts.h"
#include "common/text_codec.h"
#include "tools/room_editor_fields.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>

namespace qo::tools {

namespace {

using connection::RoomRec;
using connection::SpotByte;
using connection::StateByte;
using connection::StateCoord;
using connection::StateWord;

// Carries out the room editor's actions on a model that holds both the raw room record and the
// texts of the named controls. Actions that need the whole record, export and cloning, call fold()
// first and stop when it fails. Those that change the record have the controls shown again
// afterwards, while those that set controls directly finish with controlsChanged, once for the
// whole batch. The label and prop ID clipboards are private to this object and link only their own
// copy and paste calls.
const QString kFilter = QStringLiteral("Room Definitions (*.qor)");

// The order is the layout of the label clipboard: copyLabel() stores by position and pasteLabel()
// reads by position, both walking this list. The check box is told apart by its name.
constexpr const char *kLabelEdits[] = {"SRLabelsEdit", "SRLabelsURLNumber", "SRLabelIsVisibleCheckBox",
                                       "SRLabelsXEdit", "SRLabelsYEdit", "SRLabelsZEdit", "SRLabelsREdit",
                                       "SRLabelsGEdit", "SRLabelsBEdit", "SRLabelsAEdit", "SRLabelsSEdit"};

// X, Y, W, H and the bytes from DefaultState to DontMove.
void clearSpotFields(RoomRec &r, int spot)
{
    // An empty rectangle sets X, Y, W and H to zero, the first 8 bytes of the spot record.
    r.setSpotRect(spot, {});
    char *s = r.data() + connection::kSpotsOffset + qsizetype(spot - 1) * connection::kSpotRecSize;
    // 15 bytes from offset 8 end with offset 22, DontMove. The first state array begins at 23, so
    // a larger count would damage the target of state 0.
    std::memset(s + 8, 0, 15);
}

// Zeroes the state's entry in each of its ten arrays; with `keepImageZ` the image Z survives,
// which only clearEditor() asks for.
void clearStateFields(RoomRec &r, int spot, int state, bool keepImageZ)
{
    r.setStateWord(spot, state, StateWord::Target, 0);
    r.setStateWord(spot, state, StateWord::Delay, 0);
    for (StateByte b : {StateByte::Url, StateByte::Value, StateByte::Media, StateByte::Image, StateByte::Av})
        r.setStateByte(spot, state, b, 0);
    r.setStateCoord(spot, state, StateCoord::ImageX, 0);
    r.setStateCoord(spot, state, StateCoord::ImageY, 0);
    if (!keepImageZ)
        r.setStateCoord(spot, state, StateCoord::ImageZ, 0);
}

} // namespace

// Model and prompts are held by reference and must outlive this object.
RoomEditorActions::RoomEditorActions(RoomEditorModel &model, Prompts &prompts, QString folder)
    : m_model(model), m_prompts(prompts), m_folder(std::move(folder))
{
}

// A false return covers a cancelled dialog, a refused overwrite, a failed fold and a failed write;
// only the last shows a message from here.
bool RoomEditorActions::exportRoom()
{
    std::optional<QString> path =
        m_prompts.askSavePath(QStringLiteral("Export A Room"), m_folder, QString(), kFilter);
    if (!path)
        return false;
    // Done before the existence test, so that typing "hall" asks about "hall.qor", the file really
    // written. A name with another suffix, such as "hall.txt", is kept.
    if (QFileInfo(*path).suffix().isEmpty())
        *path += QStringLiteral(".qor");
    if (QFileInfo::exists(*path) &&
        !m_prompts.askYesNo(QStringLiteral("The file you have selected already exists, Overwrite?")))
        return false;
    // Folding waits until the questions are answered, so a cancelled export leaves the record as
    // it was.
    if (!m_model.fold())
        return false;
    QString error;
    // The record contains both room passwords, hence the Secret access.
    if (!files::writeAtomically(*path, m_model.room().bytes(), files::Access::Secret, &error)) {
        m_prompts.showMessage(error);
        return false;
    }
    return true;
}

bool RoomEditorActions::importRoom()
{
    if (!m_prompts.askYesNo(QStringLiteral("This will replace the room in the editor, Overwrite?")))
        return false;
    const std::optional<QString> path = m_prompts.askOpenPath(QStringLiteral("Import A Room"), m_folder, kFilter);
    if (!path)
        return false;
    QFile f(*path);
    if (!f.open(QIODevice::ReadOnly)) {
        m_prompts.showMessage(QStringLiteral("I/O error: cannot open %1").arg(*path));
        return false;
    }
    // At most one record is read, so whatever follows it in a longer file is ignored.
    const QByteArray bytes = f.read(RoomRec::kSize);
    const std::optional<RoomRec> scratch = RoomRec::fromBytes(bytes);
    if (!scratch) {
        m_prompts.showMessage(QStringLiteral("I/O error: %1 holds %2 bytes, less than one room definition")
                                  .arg(*path)
                                  .arg(bytes.size()));
        return false;
    }
    // These have to be taken before showRecord() refills the controls from the imported record.
    const QString userPassword = m_model.text("SRRoomUserPassword"),
                  ownerPassword = m_model.text("SRRoomOwnerPassword");
    // Both must be empty. A file with only an owner password counts as having its own pair, and
    // its empty user password then replaces the one in the editor.
    const bool noPasswords = scratch->userPassword().isEmpty() && scratch->ownerPassword().isEmpty();
    const int roomNumber = leadingDigits(m_model.text("SREditorRoomNumber"));
    // The whole record is replaced, UID included; of the old room only the number shown, and
    // possibly the two password edits, carry over.
    m_model.room() = *scratch;
    m_model.showRecord(roomNumber);
    // Must follow showRecord(), which would otherwise put the record's empty passwords over the
    // restored texts.
    if (noPasswords) {
        // A handed-on package never clears the room's passwords at the next Save.
        m_model.setText("SRRoomUserPassword", userPassword);
        m_model.setText("SRRoomOwnerPassword", ownerPassword);
        emit m_model.controlsChanged();
    }
    return true;
}

// Controls and record are reset separately, first one and then the other, without a fold or
// showRecord() between them. A field added to the editor needs its reset value in both halves, and
// the two values must match.
void RoomEditorActions::clearEditor()
{
    for (const char *e : {"SRRoomName", "SRRoomOwner", "SRRoomOwnerPassword", "SRRoomUserPassword",
                          "SRRoomEnterSound", "SRRoomScript", "SRRoomMovie", "SRRoomImage1", "SRImageEdit",
                          "SRMediaEdit", "SRLabelsEdit", "SRLabelsURLNumber"})
        m_model.setText(e, QString());
    // Fields whose cleared value is not an empty text. The 24 occupants and the landing point -1,
    // -1 appear again below for the record.
    const struct {
        const char *edit, *value;
    } values[] = {
        {"SRRoomAccessLevel", "0"}, {"SRRoomArrivalPropNumber", "0"}, {"SRRoomMaxOccupants", "24"},
        {"SRRoomLandingZoneX", "-1"}, {"SRRoomLandingZoneY", "-1"}, {"SRRoomMovieX", "0"}, {"SRRoomMovieY", "0"},
        {"SRLabelsXEdit", "0"}, {"SRLabelsYEdit", "0"}, {"SRSpotAccessLevelEdit", "0"},
    };
    for (const auto &v : values)
        m_model.setText(v.edit, QString::fromLatin1(v.value));
    for (const char *e : {"RmSpotXEdit", "RmSpotYEdit", "RmSpotZEdit", "RmSpotWidthEdit", "RmSpotHeightEdit",
                          "RmSpotTargetEdit", "RmSpotTargetValueEdit", "RmSpotURLTarget", "RMSpotClickAVNumber",
                          "RmSpotDefaultEdit", "RmSpotStateURLNumber", "RmSpotStateTarget", "RmSpotStateValue",
                          "RMSpotStateImage", "RmSpotStateAVNumber", "RMSpotStateMedia", "RMSpotStateImageX",
                          "RMSpotStateImageY", "RmSpotStateDelay"})
        m_model.setText(e, QStringLiteral("0"));
    // The list numbers return to 1, so the emptied edits stand for the first entry of each list.
    for (EditorList l : {EditorList::Spot, EditorList::State, EditorList::Label, EditorList::Url, EditorList::Image,
                         EditorList::Media, EditorList::AvSlot})
        m_model.setText(RoomEditorModel::numberLabel(l), QStringLiteral("1"));
    // Code and list position differ: code 0 is at index 13 of the kind table, so the position is
    // looked up and not written as a number.
    m_model.setKindIndex(kindIndexOfCode(0).value_or(-1)); // "Spot"
    for (const char *b : {"SRIsGateCheckBox", "SRIsJailCheckBox", "SRIsPropRoom", "SRIsHiddenCheckBox",
                          "SRIsStaffCheckBox", "SRIsOwnerCheckBox", "SRIsMemberCheckBox", "SRIsPrivateCheckBox",
                          "SRForceSmallCheckBox", "SRMovieOnCheckBox", "SRHideNameCheckBox",
                          "SRSpotDontMoveCheckBox", "SRLabelIsVisibleCheckBox"})
        m_model.setChecked(b, false);
    for (int r = 0; r < kGridRows; ++r)
        m_model.setGridRow(r, QString());

    // Web spots, label Z, colours and size, state image Z, landing Z, the AV count edit, the room
    // kind and Number stay.
    RoomRec &r = m_model.room();
    r.setAvCount(0);
    // The braced list works only while all the setters have the same signature. It includes the
    // UID, for which the editor's field table has no control.
    for (auto set : {&RoomRec::setName, &RoomRec::setOwner, &RoomRec::setOwnerPassword, &RoomRec::setUid,
                     &RoomRec::setUserPassword, &RoomRec::setEnterSound, &RoomRec::setScript, &RoomRec::setMovie,
                     &RoomRec::setImage})
        (r.*set)({});
    r.setAccessLevel(0);
    r.setMaxOccupants(24);
    r.setLandingX(-1);
    r.setLandingY(-1);
    r.setMovieX(0);
    r.setMovieY(0);
    r.setArrivalAv(0);
    // Goes over all twelve flag bytes, so the one at index 7, which has no check box, is cleared
    // too.
    for (int f = 0; f < 12; ++f)
        r.setFlag(connection::RoomFlag(f), false);
    for (int av = 1; av <= connection::kRoomAvCount; ++av)
        for (int p = 1; p <= connection::kRoomAvProps; ++p)
            r.setRoomAvPropId(av, p, {});
    // The spot words are reset in this loop as well, which relies on there being as many spots as
    // table entries, 64.
    for (int n = 1; n <= connection::kRoomTableSize; ++n) {
        r.setLabelX(n, 0);
        r.setLabelY(n, 0);
        r.setLabelByte(n, connection::LabelByte::Url, 0);
        r.setLabelByte(n, connection::LabelByte::Visible, 0);
        r.setLabelText(n, {});
        r.setUrl(n, {});
        r.setImageName(n, {});
        r.setMediaName(n, {});
        r.setSpotWord(n, 0);
    }
    for (int s = 1; s <= connection::kSpotCount; ++s) {
        clearSpotFields(r, s);
        // Starts at state 0, whereas clearSpot() leaves state 0 alone.
        for (int st = 0; st <= connection::kMaxState; ++st)
            clearStateFields(r, s, st, true);
    }
    emit m_model.controlsChanged();
}

// Changes the record only and lets showSpotAndState() refresh the controls. With no valid spot
// shown it does nothing and says nothing.
void RoomEditorActions::clearSpot()
{
    const int n = m_model.shownSpot();
    if (!RoomRec::validSpot(n))
        return;
    RoomRec &r = m_model.room();
    r.setSpotWord(n, 0);
    // The picture and media names with the spot's own number go too: clearing spot 5 empties
    // picture 5 and media entry 5.
    r.setImageName(n, {});
    r.setMediaName(n, {});
    clearSpotFields(r, n);
    for (int st = 1; st <= connection::kMaxState; ++st)
        clearStateFields(r, n, st, false);
    m_model.showSpotAndState();
}

void RoomEditorActions::clearState()
{
    const int n = m_model.shownSpot(), s = m_model.shown(EditorList::State);
    // State 0 and states above kShownStates are refused silently.
    if (!RoomRec::validSpot(n) || s < 1 || s > kShownStates)
        return;
    clearStateFields(m_model.room(), n, s, false);
    m_model.showSpotAndState();
}

void RoomEditorActions::cloneSpot(bool shift)
{
    // Brings pending edits into the record first, so the copy is made from what the editor shows.
    if (!m_model.fold())
        return;
    const int source = leadingDigits(m_model.text("CloneSource")), target = leadingDigits(m_model.text("CloneTarget")),
              by = leadingDigits(m_model.text("CloneShift"));
    RoomRec &r = m_model.room();
    // Equal numbers are refused, as a shift would then move the targets of the source spot itself.
    if (RoomRec::validSpot(source) && RoomRec::validSpot(target) && source != target) {
        const QByteArray spot = r.spotBytes(source);
        // Copies the whole spot record with all its states. The picture and media names live in
        // separate tables, so the target number keeps its own.
        std::memcpy(r.data() + connection::kSpotsOffset + qsizetype(target - 1) * connection::kSpotRecSize,
                    spot.constData(), std::size_t(connection::kSpotRecSize));
        if (shift) {
            // Taken from the source, which still has the unshifted value. The sum is cut to 8
            // bits: target 250 with a shift of 10 gives 4.
            r.setSpotByte(target, SpotByte::Target,
                          static_cast<std::uint8_t>(r.spotByte(source, SpotByte::Target) + by));
            // State 0 keeps the target it was copied with; the sums of the others are cut to 16
            // bits.
            for (int st = 1; st <= connection::kMaxState; ++st)
                r.setStateWord(target, st, StateWord::Target,
                               static_cast<std::uint16_t>(r.stateWord(source, st, StateWord::Target) + by));
        }
    }
    m_model.showRecord(leadingDigits(m_model.text("SREditorRoomNumber")));
}

// Reads the controls and not the record, so edits not yet folded are copied as shown.
void RoomEditorActions::copyLabel()
{
    m_labelClipboard.clear();
    for (const char *e : kLabelEdits)
        m_labelClipboard << (QByteArrayView(e) == "SRLabelIsVisibleCheckBox"
                                 ? (m_model.checked(e) ? QStringLiteral("Yes") : QStringLiteral("No"))
                                 : m_model.text(e));
}

void RoomEditorActions::pasteLabel()
{
    int i = 0;
    for (const char *e : kLabelEdits) {
        // value() gives an empty text beyond the end of the list, so pasting before any copy
        // empties the label edits and unticks the box.
        const QString v = m_labelClipboard.value(i++);
        if (QByteArrayView(e) == "SRLabelIsVisibleCheckBox")
            m_model.setChecked(e, v == QStringLiteral("Yes"));
        else
            m_model.setText(e, v);
    }
    emit m_model.controlsChanged();
}

// Empties the row where it is; the rows below do not move up.
void RoomEditorActions::deleteRow(int row)
{
    m_model.setGridRow(row, QString());
    emit m_model.controlsChanged();
}

void RoomEditorActions::copyRow(int row)
{
    m_propIdClipboard = m_model.gridRow(row);
}

void RoomEditorActions::pasteRow(int row)
{
    m_model.setGridRow(row, m_propIdClipboard);
    emit m_model.controlsChanged();
}

// IDs beyond the last grid row are dropped, and a shorter list empties the remaining rows. The IDs
// come in wire encoding, hence the conversion.
void RoomEditorActions::wearingIntoGrid(const QByteArrayList &ids)
{
    for (int r = 0; r < kGridRows; ++r)
        m_model.setGridRow(r, r < ids.size() ? text::fromWire(ids[r]) : QString());
    emit m_model.controlsChanged();
}

void RoomEditorActions::clearAvs()
{
    for (int r = 0; r < kGridRows; ++r)
        m_model.setGridRow(r, QString());
    // The slots are emptied in the record directly, since the grid holds the props of one AV only.
    // The AV count is not changed.
    for (int av = 1; av <= connection::kRoomAvCount; ++av)
        for (int p = 1; p <= connection::kRoomAvProps; ++p)
            m_model.room().setRoomAvPropId(av, p, {});
    emit m_model.controlsChanged();
}

// Unlike clearAvs(), this does not touch the record, whose slot still has its prop IDs when the
// call returns.
void RoomEditorActions::clearThisAv()
{
    for (int r = 0; r < kGridRows; ++r)
        m_model.setGridRow(r, QString());
    emit m_model.controlsChanged();
}

void RoomEditorActions::removeAv()
{
    const int n = m_model.shown(EditorList::AvSlot);
    if (n < 1 || n > connection::kRoomAvCount)
        return;
    RoomRec &r = m_model.room();
    // Going upwards, each slot is read before it is overwritten. Removing AV 30 moves 31 to 30 and
    // 32 to 31; for AV 32 the loop does not run and only the last slot is emptied.
    for (int k = n + 1; k <= connection::kRoomAvCount; ++k)
        for (int p = 1; p <= connection::kRoomAvProps; ++p)
            r.setRoomAvPropId(k - 1, p, r.roomAvPropId(k, p));
    for (int p = 1; p <= connection::kRoomAvProps; ++p)
        r.setRoomAvPropId(connection::kRoomAvCount, p, {});
    // Slot n now holds what was the next AV, so the grid is refilled from the record. Grid rows
    // count from 0 and props from 1.
    for (int row = 0; row < kGridRows; ++row)
        m_model.setGridRow(row, text::fromWire(r.roomAvPropId(n, row + 1)));
    emit m_model.controlsChanged();
}

// `edit` may be null, in which case no control is filled and the limits on the bare name do not
// apply.
std::optional<QString> RoomEditorActions::pickUpload(Picker picker, const char *edit, bool ask)
{
    QString filter;
    switch (picker) {
    case Picker::Picture: filter = QStringLiteral("JPEG and PNG Image Files (*.jpg *.png)"); break;
    case Picker::Media: filter = QStringLiteral("Wav Files (*.wav);;MP3 Files (*.mp3);;Midi Files (*.mid)"); break;
    case Picker::Movie:
        filter = QStringLiteral("AVIs (*.avi);;Mpegs (*.mpg);;Wmvs (*.wmv);;Asfs (*.asf);;All (*)");
        break;
    case Picker::Script: filter = QStringLiteral("Scripts (*.pas)"); break;
    case Picker::Any:
        filter = QStringLiteral("All Media (jpg,png,wav,mid,mpg,avi,wmv,asf) (*.jpg *.png *.wav *.mpg *.avi *.wmv "
                                "*.asf);;All Files (*)");
        break;
    }
    const std::optional<QString> path = m_prompts.askOpenPath(QStringLiteral("Upload"), m_folder, filter);
    if (!path)
        return std::nullopt;
    const QString name = QFileInfo(*path).fileName();
    QString shown = name;
    if (picker == Picker::Script) {
        // The script field takes the name without its suffix: "door.pas" is shown as "door". The
        // returned path keeps it.
        const qsizetype pas = shown.indexOf(QStringLiteral(".pas"));
        if (pas >= 0)
            shown.truncate(pas);
    }
    // The name must fit its field and the wire's code page whole, or the room would name another
    // file.
    const QByteArray wire = text::toWire(shown);
    // Length is measured in encoded bytes, because that is what the 35-byte fields store. The
    // round trip catches characters the code page lacks, which would come back changed.
    if (edit && (wire.size() > 35 || text::fromWire(wire) != shown)) {
        m_prompts.showMessage(QStringLiteral("File name refused: %1").arg(name));
        return std::nullopt;
    }
    // The full path needs its own test, even without an edit: a folder name can contain characters
    // that the file name does not.
    if (text::fromWire(text::toWire(*path)) != *path) {
        m_prompts.showMessage(QStringLiteral("File name refused: %1").arg(name));
        return std::nullopt;
    }
    if (edit) {
        m_model.setText(edit, shown);
        emit m_model.controlsChanged();
    }
    // Asked after the edit is filled, so answering no cancels the upload but leaves the chosen
    // name in the control.
    if (ask && !m_prompts.askYesNo(QStringLiteral("Do you want to upload %1?").arg(name)))
        return std::nullopt;
    return path;
}

} // namespace qo::tools
