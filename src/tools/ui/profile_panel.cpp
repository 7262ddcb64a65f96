// SPDX-License-Identifier: GPL-3.0-or-later
// The profile panel (see profile_panel.h).
#include "tools/ui/profile_panel.h"

#include "avatars/prop_set_file.h"
#include "avatars/record_file.h"
#include "common/file_names.h"
#include "common/text_codec.h"
#include "tools/ui/colour_picker.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QToolButton>

namespace qo::tools::ui {

namespace {

// Builds the profile controls in the panel's grid and carries one ProfileRecord between them and
// the profile file. Construction ends in load(), which fills the controls from the file or from a
// new record; save() gathers them back into the same record and writes it. useMyProp() changes
// only the record's prop ID and redraws the preview, so the new ID reaches the file with the next
// save(). File errors are shown as chat lines through the host.
constexpr int kPreviewSide = avatars::kPropSide;
constexpr QRgb kPreviewEmpty = 0xFF606074; // opaque (96, 96, 116)

QLineEdit *edit(QWidget *panel, const char *name, int maxLength)
{
    auto *e = new QLineEdit(panel);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

QString profilePath()
{
    return QString::fromLatin1(names::kProfileFile);
}

} // namespace

ProfilePanel::ProfilePanel(QWidget *panel, SettingsStore &store, SettingsPanelsHost &host)
    : QObject(panel), m_store(store), m_host(host), m_preview(kPreviewSide, kPreviewSide, QImage::Format_ARGB32)
{
    m_preview.fill(kPreviewEmpty);
    auto *grid = qobject_cast<QGridLayout *>(panel->layout());
    if (!grid)
        grid = new QGridLayout(panel);
    // Starts below the rows the panel's layout already reports, so controls placed there earlier
    // keep their cells.
    int row = grid->rowCount();
    m_name = edit(panel, "SetupProfileName", 80);
    m_email = edit(panel, "SetupProfileEmail", 80);
    m_url = edit(panel, "SetupProfileUrl", 80);
    grid->addWidget(m_name, row, 0);
    grid->addWidget(m_email, row, 1);
    grid->addWidget(m_url, row++, 2);
    // Object names count from 1 and the array from 0: m_about[0] is "SetupProfileEdit1" and
    // m_about[4] is "SetupProfileEdit5".
    for (std::size_t i = 0; i < m_about.size(); ++i) {
        const QByteArray name = "SetupProfileEdit" + QByteArray::number(int(i) + 1);
        m_about[i] = edit(panel, name.constData(), 100);
        grid->addWidget(m_about[i], row++, 0, 1, 3);
    }
    m_colour = new ColourPicker(panel, "ProfilePaletteSelectGrid", "ProfileColorImage32", "ProfileColorLabelR",
                                "ProfileColorLabelG", "ProfileColorLabelB");
    grid->addWidget(m_colour->palette(), row, 0);
    grid->addWidget(m_colour->swatch(), row, 1);
    auto *labels = new QHBoxLayout;
    labels->addWidget(m_colour->red());
    labels->addWidget(m_colour->green());
    labels->addWidget(m_colour->blue());
    grid->addLayout(labels, row++, 2);
    m_previewLabel = new QLabel(panel);
    m_previewLabel->setObjectName(QStringLiteral("SetupEditPropImage"));
    m_previewLabel->setFixedSize(kPreviewSide, kPreviewSide);
    // load() does not draw the record's prop, so the label shows the plain background until
    // showProfileProp() finds one.
    m_previewLabel->setPixmap(QPixmap::fromImage(m_preview));
    grid->addWidget(m_previewLabel, row, 0);
    auto *mine = new QToolButton(panel);
    mine->setObjectName(QStringLiteral("SpeedButton2"));
    mine->setText(QStringLiteral("Use My Prop"));
    auto *saveButton = new QToolButton(panel);
    saveButton->setObjectName(QStringLiteral("SpeedButton3"));
    saveButton->setText(QStringLiteral("SAVE"));
    grid->addWidget(mine, row, 1);
    grid->addWidget(saveButton, row, 2);
    connect(mine, &QToolButton::clicked, this, &ProfilePanel::useMyProp);
    connect(saveButton, &QToolButton::clicked, this, &ProfilePanel::save);
    // Must come last, as it writes into the edits and the colour picker made above.
    load();
}

// At creation: a missing file becomes a new record, written at once; a file of another size is
// reported and left as it is until the next Save, the edits staying empty.
void ProfilePanel::load()
{
    if (!QFileInfo::exists(profilePath())) {
        m_record = ProfileRecord{};
        QString error;
        if (!writeProfileFile(profilePath(), m_record, &error))
            m_host.chat().addChatLine(text::toWire(error));
        fillEdits();
        return;
    }
    QString error;
    if (std::optional<ProfileRecord> r = readProfileFile(profilePath(), &error)) {
        m_record = *r;
        fillEdits();
    } else {
        m_host.chat().addChatLine(text::toWire(error));
    }
}

void ProfilePanel::fillEdits()
{
    m_name->setText(text::fromWire(m_record.name));
    m_email->setText(text::fromWire(m_record.email));
    m_url->setText(text::fromWire(m_record.url));
    for (std::size_t i = 0; i < m_about.size(); ++i)
        m_about[i]->setText(text::fromWire(m_record.about[i]));
    // The enabled flag has no control here; it passes through the settings store, where save()
    // reads it back.
    m_store.setChecked(Setting::SetupEnableProfileCheckBox, m_record.enabled);
    const Rgb8 c = parseRgbSwatch(m_record.colour);
    m_colour->setLabels(QByteArray::number(c.red), QByteArray::number(c.green), QByteArray::number(c.blue));
    m_colour->fillSwatch(c);
}

void ProfilePanel::save()
{
    // The edit's limit counts UTF-16 units, while left(80) counts bytes after conversion, so the
    // field stays within 80 bytes even if a character takes more than one.
    m_record.name = text::toWire(m_name->text()).left(80);
    m_record.email = text::toWire(m_email->text()).left(80);
    m_record.url = text::toWire(m_url->text()).left(80);
    for (std::size_t i = 0; i < m_about.size(); ++i)
        m_record.about[i] = text::toWire(m_about[i]->text()).left(100);
    m_record.enabled = m_store.checked(Setting::SetupEnableProfileCheckBox);
    m_record.reservedFlag = 0;
    m_record.reservedNumber = 0;
    // Joins the three numbers into the form that fillEdits() parses: red 12, green 200 and blue 7
    // give "12,200,7".
    m_record.colour = (m_colour->redText() + "," + m_colour->greenText() + "," + m_colour->blueText()).left(100);
    // Runs after the texts are set, so that it works on the values about to be written.
    m_record.blankEmptyTexts();
    QString error;
    if (!writeProfileFile(profilePath(), m_record, &error))
        m_host.chat().addChatLine(text::toWire(error));
}

// Keeps at most 32 bytes of the ID. The ID changes even if no such prop is found, in which case
// the preview still shows the earlier image.
void ProfilePanel::useMyProp()
{
    m_record.propId = m_host.myFirstPropId().left(32);
    showProfileProp();
}

// The cached prop first, then the active prop set by exact ID; found in neither, the preview stays.
void ProfilePanel::showProfileProp()
{
    std::optional<avatars::PropRec> prop;
    if (const std::optional<QString> cached = avatars::cachePath(m_record.propId, ".prp");
        cached && QFileInfo::exists(*cached)) {
        QString error;
        // A read error is not reported; prop stays empty and the search goes on to the active set.
        prop = avatars::readPropFile(*cached, &error);
    }
    if (!prop && !m_record.propId.isEmpty()) {
        const avatars::PropSetFile set(m_host.activePropSetFile());
        if (auto found = set.findById(m_record.propId))
            prop = found->second;
    }
    if (!prop)
        return;
    // Every pixel is rewritten, so nothing of an earlier prop remains. Alpha 0 becomes the opaque
    // background colour; any other alpha, say 128, is stored with the pixel's own colour.
    for (int x = 0; x < kPreviewSide; ++x) {
        for (int y = 0; y < kPreviewSide; ++y) {
            const avatars::PlanePixel p = prop->pixel(x, y);
            m_preview.setPixel(x, y, p.a != 0 ? qRgba(p.r, p.g, p.b, p.a) : kPreviewEmpty);
        }
    }
    m_previewLabel->setPixmap(QPixmap::fromImage(m_preview));
}

} // namespace qo::tools::ui
