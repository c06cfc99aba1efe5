/*
 * Shows the backup versions of one file and lets the person open, show or restore one. A
 * VersionsSession does the listing and restoring; its table model feeds the view, and its signals
 * update the status line and the buttons. The runner's signals keep restoring disabled while a
 * backup runs, and look again once it ends. A look asked for while the session is busy is
 * remembered in m_lookAgain and made when workingChanged reports idle.
 */
#include "versions_window.h"

#include "backup/backup_runner.h"
#include "backup/versions_session.h"
#include "core/dialogs.h"
#include "core/path_routines.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}
} // namespace

// m_options is called again at each refresh, so each look uses the options as they are then.
VersionsWindow::VersionsWindow(const QString& file, std::function<BackupOptions()> options,
                               BackupRunner& runner, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent)
    , m_file(file)
    , m_options(std::move(options))
    , m_runner(runner)
    , m_dialogs(dialogs)
    , m_session(new VersionsSession(file, m_options(), this))
    , m_table(new QTableView(this))
    , m_status(new QLabel(this))
    , m_open(new QPushButton(tr("&Open"), this))
    , m_showInFolder(new QPushButton(tr("Show in &Folder"), this))
    , m_restoreAsCopy(new QPushButton(tr("Restore as &Copy"), this))
    , m_restoreOver(new QPushButton(tr("Restore Over O&riginal..."), this)) {
    setWindowTitle(tr("Versions of %1").arg(FileNameOf(file)));
    auto* fileLabel = new QLabel(shown(file), this);
    fileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_table->setObjectName(QStringLiteral("versionsTable"));
    m_table->setAccessibleName(windowTitle());
    // Tab leaves the table for the buttons, as it does everywhere else in the window.
    m_table->setTabKeyNavigation(false);
    m_table->setModel(&m_session->table());
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->installEventFilter(this);

    m_status->setObjectName(QStringLiteral("versionsStatus"));
    m_status->setWordWrap(true);
    m_status->setTextFormat(Qt::RichText);
    // The link to a restored copy is reached with Tab as well.
    m_status->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);

    m_open->setObjectName(QStringLiteral("openVersion"));
    m_showInFolder->setObjectName(QStringLiteral("showVersionInFolder"));
    m_restoreAsCopy->setObjectName(QStringLiteral("restoreAsCopy"));
    m_restoreOver->setObjectName(QStringLiteral("restoreOverOriginal"));
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("closeVersions"));
    // Only Restore as Copy is the default button; the others do not take Enter. Enter in the table
    // is caught by eventFilter instead.
    for (QPushButton* button : {m_open, m_showInFolder, m_restoreOver, close})
        button->setAutoDefault(false);
    m_restoreAsCopy->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_open);
    buttons->addWidget(m_showInFolder);
    buttons->addStretch();
    buttons->addWidget(m_restoreAsCopy);
    buttons->addWidget(m_restoreOver);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fileLabel);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_status);
    layout->addLayout(buttons);
    resize(820, 380);

    connect(m_open, &QPushButton::clicked, this, &VersionsWindow::openSelected);
    connect(m_showInFolder, &QPushButton::clicked, this, &VersionsWindow::showSelectedInFolder);
    connect(m_restoreAsCopy, &QPushButton::clicked, this, &VersionsWindow::restoreSelectedAsCopy);
    connect(m_restoreOver, &QPushButton::clicked, this,
            &VersionsWindow::restoreSelectedOverOriginal);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_table, &QAbstractItemView::doubleClicked, this, &VersionsWindow::openSelected);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &VersionsWindow::updateButtons);
    // The link's href is ignored; the folder shown is that of the last copy restored.
    connect(m_status, &QLabel::linkActivated, this, [this] {
        m_dialogs.showInFolder(
            m_restoredCopy, tr("The folder of %1 could not be shown.").arg(shown(m_restoredCopy)));
    });

    connect(m_session, &VersionsSession::listed, this, &VersionsWindow::showListed);
    connect(m_session, &VersionsSession::restored, this, &VersionsWindow::showRestored);
    connect(m_session, &VersionsSession::openedReadOnly, this,
            [this](const QString& copy, const QString& problem) {
                if (!problem.isEmpty()) {
                    setStatus(escaped(tr("Not opened: %1").arg(problem)));
                    return;
                }
                m_dialogs.openInDesktop(copy, tr("No application opens %1.").arg(shown(copy)));
            });
    // When the session turns idle, a look deferred by refresh is made now.
    connect(m_session, &VersionsSession::workingChanged, this, [this](bool working) {
        updateButtons();
        if (!working && m_lookAgain)
            refresh();
    });
    // A run may add a version; a restore waits while one writes.
    connect(&m_runner, &BackupRunner::started, this, [this] {
        // updateButtons disables restoring, because the runner now reports running.
        updateButtons();
        setStatus(escaped(tr("A backup is being made: restoring waits until it has finished.")));
    });
    // The look after a run also replaces the "being made" status with the listing's text.
    connect(&m_runner, &BackupRunner::finished, this, &VersionsWindow::refresh);

    setStatus(escaped(tr("Looking for backups...")));
    refresh();
}

VersionsWindow::~VersionsWindow() = default;

// While the session works, only the wish to look again is kept; it is cleared when a look starts
// at once.
void VersionsWindow::refresh() {
    m_lookAgain = m_session->isWorking();
    if (!m_lookAgain)
        m_session->refresh(m_options());
    updateButtons();
}

// -1 when no row is selected; single selection leaves at most one row.
int VersionsWindow::selectedRow() const {
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

// Return and Enter are consumed here, so the table never passes them on to the default button;
// other keys go on as usual.
bool VersionsWindow::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the table opens the version, instead of pressing the default button.
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            openSelected();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Enter and double-click come here too; Open's enabled state already requires a selection and an
// idle session.
void VersionsWindow::openSelected() {
    if (m_open->isEnabled())
        m_session->openReadOnly(selectedRow());
}

void VersionsWindow::showSelectedInFolder() {
    const int row = selectedRow();
    if (row < 0)
        return;
    const QString path = m_session->table().versions().at(row).path;
    m_dialogs.showInFolder(path, tr("The folder of %1 could not be shown.").arg(shown(path)));
}

// The runner is checked as well as the button, as a run may have started before the buttons were
// updated.
void VersionsWindow::restoreSelectedAsCopy() {
    if (m_runner.isRunning() || !m_restoreAsCopy->isEnabled())
        return;
    m_session->restoreAsCopy(selectedRow());
}

// The question gives the original's current modification time, or "missing now" when it does not
// exist.
void VersionsWindow::restoreSelectedOverOriginal() {
    const int row = selectedRow();
    if (m_runner.isRunning() || !m_restoreOver->isEnabled() || row < 0)
        return;
    const VersionTableModel& table = m_session->table();
    const BackupVersion& version = table.versions().at(row);
    const QFileInfo original(m_file);
    const QString current =
        original.exists()
            ? tr("modified %1").arg(GeneralDateTime(original.lastModified(), QLocale()))
            : tr("missing now");
    const QString question =
        tr("Replace\n%1 (%2)\nwith the backup\n%3 (modified %4)?\n\nIts current content is kept "
           "as a new backup first, so this can be undone in this window.")
            .arg(shown(m_file), current, VersionTableModel::whereText(version),
                 table.modifiedText(version));
    if (!m_dialogs.askYesNo(question, tr("Restore Over Original")))
        return;
    // A run may have started while the question was open.
    if (m_runner.isRunning())
        return updateButtons();
    m_session->restoreOverOriginal(row);
}

// Each listing selects the first row and sizes the columns. listed is emitted last so that
// showRestored's status replaces this one.
void VersionsWindow::showListed() {
    const VersionTableModel& table = m_session->table();
    if (table.rowCount() > 0) {
        m_table->selectRow(0);
        m_table->resizeColumnsToContents();
    }
    QString text = table.rowCount() == 0 ? tr("No backups of this file were found.")
                                         : tr("%1 backup(s) found.").arg(table.rowCount());
    if (!m_session->problems().isEmpty())
        text += QLatin1Char(' ') + tr("Not read: %1").arg(m_session->problems().join(u"; "));
    if (m_runner.isRunning())
        text +=
            QLatin1Char(' ') + tr("A backup is being made: restoring waits until it has finished.");
    setStatus(escaped(text));
    updateButtons();
    emit listed();
}

// The messages are escaped before the link markup is added, so names and reasons cannot add
// markup. Only a restore as copy records m_restoredCopy and offers the link.
void VersionsWindow::showRestored(const RestoreOutcome& outcome, bool overOriginal) {
    QString text;
    if (!outcome.problem.isEmpty()) {
        text = escaped(tr("Not restored: %1").arg(outcome.problem));
    } else if (overOriginal) {
        text = escaped(tr("%1 was restored.").arg(shown(outcome.written)));
        if (!outcome.kept.isEmpty())
            text += QLatin1Char(' ') +
                    escaped(tr("Its previous content was kept as %1.").arg(shown(outcome.kept)));
    } else {
        m_restoredCopy = outcome.written;
        text = escaped(tr("Restored as %1.").arg(shown(outcome.written))) +
               QStringLiteral(" <a href=\"show\">%1</a>").arg(escaped(tr("Show in Folder")));
    }
    if (!outcome.logProblem.isEmpty())
        text += QLatin1Char(' ') +
                escaped(tr("The history log could not be written: %1").arg(outcome.logProblem));
    emit restored(outcome);
    // The kept content is a version now; the look ends with the listing, then this line.
    m_session->refresh(m_options());
    connect(
        this, &VersionsWindow::listed, this, [this, text] { setStatus(text); },
        Qt::SingleShotConnection);
}

// Show in Folder needs only a selection. Open also needs an idle session, and restoring further
// needs no backup running.
void VersionsWindow::updateButtons() {
    const bool selected = selectedRow() >= 0;
    const bool idle = !m_session->isWorking();
    const bool canRestore = selected && idle && !m_runner.isRunning();
    m_open->setEnabled(selected && idle);
    m_showInFolder->setEnabled(selected);
    m_restoreAsCopy->setEnabled(canRestore);
    m_restoreOver->setEnabled(canRestore);
}

void VersionsWindow::setStatus(const QString& text) {
    m_status->setText(text);
}
