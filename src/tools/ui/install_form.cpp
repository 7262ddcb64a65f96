// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ui/install_form.h"

#include "common/app_dir.h"
#include "common/text_codec.h"
#include "platform/system_info.h"
#include "shell/default_av.h"
#include "shell/favourites_file.h"
#include "tools/setup_assets.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qo::tools::ui {

namespace {

// Builds the one-page installer window and hands the user's choices to the Installer steps behind
// it. The constructor lays the numbered steps out on a grid and ends with the start checks, whose
// refusal is kept for refused() to report. The first show passes both text fields through
// Installer::prefill. The agree button gives the folder, the name and the six check boxes to
// Installer::install, while the other button ends the process through SetupDesk. The name is a Qt
// string in its field but wire bytes for the installer, so it is converted on each crossing.
QLabel *label(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

} // namespace

InstallForm::InstallForm(SetupDesk &desk, platform::ProcessRunner &runner, const QString &programFile,
                         QWidget *parent)
    : QWidget(parent), m_desk(desk), m_installer(desk, runner, programFile)
{
    setObjectName(QStringLiteral("InstallForm"));
    setWindowTitle(QStringLiteral("Qo - Setup."));
    auto *grid = new QGridLayout(this);
    // `row` is the next free grid row: `row++` in an addWidget() call finishes that row, while a
    // plain `row` leaves it open for another widget beside it.
    int row = 0;
    grid->addWidget(label(QStringLiteral("Please Close All Windows Programs, including prior versions of Qo before "
                                         "proceeding"),
                          this),
                    row++, 0, 1, 3);

    grid->addWidget(label(QStringLiteral("Step 1:"), this), row, 0);
    grid->addWidget(label(QStringLiteral("Enter the name you want to use to chat with:"), this), row++, 1, 1, 2);
    m_userName = new QLineEdit(QString::fromLatin1(shell::kNewUserName), this);
    m_userName->setObjectName(QStringLiteral("UserName"));
    m_userName->setMaxLength(40);
    grid->addWidget(m_userName, row++, 1, 1, 2);

    grid->addWidget(label(QStringLiteral("Step 2:"), this), row, 0);
    grid->addWidget(label(QStringLiteral("Select a folder for Qo:"), this), row++, 1, 1, 2);
    m_location = new QLineEdit(paths::defaultAppDir(), this);
    m_location->setObjectName(QStringLiteral("Location"));
    grid->addWidget(m_location, row, 1);
    auto *select = new QPushButton(QStringLiteral("Select"), this);
    select->setObjectName(QStringLiteral("SpeedButton3"));
    grid->addWidget(select, row++, 2);

    grid->addWidget(label(QStringLiteral("Step 3:"), this), row, 0);
    grid->addWidget(label(QStringLiteral("Select the options below that you wish the installer to use:"), this), row++,
                    1, 1, 2);
    m_desktopIcon = check("CreateDesktopShortcut", QStringLiteral("Create Desktop Icon"));
    m_defaultAvs = check("CreateDefaultAVs", QStringLiteral("Create Default AVs"));
    m_register = check("RegisterQOCProtocol", QStringLiteral("Register the qoc:// URL"));
    m_sounds = check("DLAndInstallSounds", QStringLiteral("Install Basic Sounds"));
    m_launch = check("LaunchQo", QStringLiteral("Run Qo After Installing"));
    m_tutorial = check("OpenTutorial", QStringLiteral("Open the Qo Tutorial in My Web Browser."));
    // One box per row in column 1, so `row` ends six past the row of the first box.
    for (QCheckBox *box : {m_desktopIcon, m_defaultAvs, m_register, m_sounds, m_launch, m_tutorial})
        grid->addWidget(box, row++, 1);
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("PropImage"));
    picture->setFixedSize(224, 224);
    picture->setPixmap(QPixmap::fromImage(defaultPropPicture(1)));
    // With the first box in row 6 the loop leaves row at 12, and 12 - 6 puts the picture back
    // beside that box, spanning all six rows in column 2. Another check box means changing both
    // sixes.
    grid->addWidget(picture, row - 6, 2, 6, 1);

    grid->addWidget(label(QStringLiteral("Step 4:"), this), row, 0);
    grid->addWidget(label(QStringLiteral("Read and agree to the licence terms in the box below:"), this), row++, 1, 1,
                    2);
    auto *readMe = new QPlainTextEdit(this);
    readMe->setObjectName(QStringLiteral("ReadMe"));
    readMe->setReadOnly(true);
    QString notices;
    for (const QByteArray &line : setupNoticeLines())
        notices += QString::fromUtf8(line) + QLatin1Char('\n');
    readMe->setPlainText(notices);
    grid->addWidget(readMe, row++, 1, 1, 2);

    m_install = new QPushButton(QStringLiteral("I Agree To The Terms Install Qo "), this);
    m_install->setObjectName(QStringLiteral("SpeedButton2"));
    m_refuse = new QPushButton(QStringLiteral("I Do Not Agree, Do Not Install Qo"), this);
    m_refuse->setObjectName(QStringLiteral("SpeedButton1"));
    grid->addWidget(m_install, row, 1);
    grid->addWidget(m_refuse, row++, 2);

    connect(select, &QPushButton::clicked, this, &InstallForm::selectFolder);
    connect(m_install, &QPushButton::clicked, this, [this] { installClicked(); });
    connect(m_refuse, &QPushButton::clicked, this, &InstallForm::doNotInstall);

    // startChecks() returns true when setup may go on, hence the negation. The owner has to ask
    // refused() after construction, since the form itself does not act on it.
    m_refused = !m_installer.startChecks(QDir::currentPath(), platform::kernelVersion().major);
}

// The box belongs to the form at once, but the caller still has to put it into the grid. Options
// start ticked, so the user opts out of them.
QCheckBox *InstallForm::check(const char *name, const QString &caption)
{
    auto *box = new QCheckBox(caption, this);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(true);
    return box;
}

InstallOptions InstallForm::options() const
{
    // The values are matched to InstallOptions by position, and since all six are bools, a swapped
    // pair would still compile.
    return {m_desktopIcon->isChecked(), m_defaultAvs->isChecked(), m_register->isChecked(),
            m_sounds->isChecked(),      m_launch->isChecked(),     m_tutorial->isChecked()};
}

// Qt sends a show event each time the window is shown again. The flag limits the prefill to the
// first one, because a later run would work over what the user has typed since.
void InstallForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_prefilled)
        return;
    m_prefilled = true;
    const Prefill p = Installer::prefill(m_location->text(), text::toWire(m_userName->text()));
    m_location->setText(p.location);
    m_userName->setText(text::fromWire(p.userName));
}

void InstallForm::selectFolder()
{
    QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Select a folder for Qo:"),
                                                       QDir::currentPath());
    // A cancelled dialog returns an empty string; the folder already in the field then stays.
    if (folder.isEmpty())
        return;
    // "/opt/qo/" becomes "/opt/qo", but the root "/" has size 1 and is kept, as chopping it would
    // leave an empty path.
    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    m_location->setText(folder);
}

bool InstallForm::installClicked()
{
    // On failure both buttons stay enabled, so the user can correct the entries and press again.
    if (!m_installer.install(m_location->text().trimmed(), text::toWire(m_userName->text()), options()))
        return false;
    // Done: the process ends on its timers; nothing more may be started from here.
    m_install->setEnabled(false);
    m_refuse->setEnabled(false);
    return true;
}

void InstallForm::doNotInstall()
{
    m_desk.endProcess();
}

} // namespace qo::tools::ui
