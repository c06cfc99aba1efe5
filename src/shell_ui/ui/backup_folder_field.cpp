/*
 * Binds the backup folder's text box to the stored option in both directions and serves the
 * buttons that pick a folder and open it. Each text change is written to StoredOptions through
 * store. Each change that StoredOptions announces is copied back into the box with its signals
 * blocked, so the two never echo each other. Finishing an edit adds a trailing separator. Browsing
 * remembers the chosen folder in the settings before it sets the text, and setting the text stores
 * it. restoreSettings runs as step 146 of the caller's StepGuard.
 */
#include "backup_folder_field.h"

#include "core/dialogs.h"
#include "core/failure.h"
#include "core/failure_locations.h"
#include "core/path_routines.h"
#include "core/product_name.h"
#include "core/settings_store.h"
#include "core/step_guard.h"
#include "core/window_services.h"
#include "options/stored_options.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>

BackupFolderField::BackupFolderField(const Controls& controls, StoredOptions& options,
                                     const WindowServices& services, QObject* parent)
    : QObject(parent)
    , m_controls(controls)
    , m_options(options)
    , m_settings(services.settings)
    , m_dialogs(services.dialogs)
    , m_reporter(services.reporter) {
    // Every change is stored at once, whoever made it.
    connect(m_controls.folderText, &QLineEdit::textChanged, this, &BackupFolderField::store);
    // editingFinished fires on Enter or when the box loses focus; a completed text then passes
    // through textChanged and is stored again.
    connect(m_controls.folderText, &QLineEdit::editingFinished, this,
            &BackupFolderField::completeTypedFolder);
    connect(m_controls.browse, &QAbstractButton::clicked, this, &BackupFolderField::browse);
    connect(m_controls.view, &QAbstractButton::clicked, this, &BackupFolderField::viewFolder);
    m_controls.folderText->installEventFilter(this);
    // Comparing first leaves the box alone when the option already matches, so the cursor and
    // selection stay; the blocker keeps setText from calling store and writing the same value
    // back.
    connect(&m_options, &StoredOptions::backupFolderChanged, this, [this](const QString& folder) {
        if (folder == this->folder())
            return;
        const QSignalBlocker blocker(m_controls.folderText);
        m_controls.folderText->setText(folder);
    });
}

void BackupFolderField::restoreSettings(StepGuard& guard) {
    // Setting the text stores it back.
    guard.step(146, [&] {
        // Runs in the same step as the read, so whatever it raises is handled by the guard as step
        // 146 and the text is not set.
        m_options.requireUsable(Settings::Path);
        m_controls.folderText->setText(m_options.backupFolder());
    });
}

QString BackupFolderField::folder() const {
    return m_controls.folderText->text();
}

void BackupFolderField::store(const QString& text) {
    // The field's reaction has no guard of its own; a setting that cannot be saved is still
    // worth telling, in the same report box.
    try {
        m_options.setBackupFolder(text);
    } catch (const Failure& failure) {
        // Reported as step 100 of the folder-field location; the unsaved text stays in the box.
        m_reporter.report({FailureLocation::FolderField, 100, failure.description()});
    }
}

void BackupFolderField::completeTypedFolder() {
    const QString text = folder();
    // When the text lacks its trailing separator, the completed text is set, which stores it
    // again; otherwise the box is not touched and no second textChanged follows.
    const QString completed = EnsureTrailingSeparator(text);
    if (completed != text)
        m_controls.folderText->setText(completed);
}

void BackupFolderField::browse() {
    StepGuard guard(FailureLocation::BrowseFolder, m_reporter);
    QString lastFolder;
    guard.step(100, [&] { lastFolder = m_settings.read(Settings::LastFolderDot); });
    QString chosen;
    guard.step(102,
               [&] { chosen = m_dialogs.chooseFolder(tr("Please select folder:"), lastFolder); });
    // An empty choice ends here before anything is written, so neither the remembered folder nor
    // the field changes.
    if (guard.test(104, [&] { return chosen.isEmpty(); }))
        return;
    // The remembered folder is kept as the dialog returned it; only the field gets the completed
    // form.
    guard.step(106, [&] { m_settings.write(Settings::LastFolderDot, chosen); });
    guard.step(108, [&] { m_controls.folderText->setText(EnsureTrailingSeparator(chosen)); });
}

void BackupFolderField::viewFolder() {
    StepGuard guard(FailureLocation::ViewFolder, m_reporter);
    // What stands in the way is the person's to mend, so it is said plainly: no failure report.
    guard.step(100, [&] {
        const QString shown = folder();
        // Text of blanks only counts as empty; any other text is checked as a directory untrimmed,
        // exactly as shown.
        if (shown.trimmed().isEmpty())
            m_dialogs.showMessage(tr("There is no backup folder to show: the field is empty."),
                                  ApplicationTitle());
        else if (!QFileInfo(shown).isDir())
            m_dialogs.showMessage(tr("The folder \"%1\" does not exist.").arg(shown),
                                  ApplicationTitle());
        else
            m_dialogs.openInDesktop(
                shown, tr("The folder \"%1\" could not be opened: no application of this "
                          "desktop opened it.")
                           .arg(shown));
    });
}

// The selection runs on the next turn of the event loop, after the box has handled the focus
// change or click that would otherwise undo it.
bool BackupFolderField::eventFilter(QObject* watched, QEvent* event) {
    // Entering the field selects its text, so typing replaces it.
    if (watched == m_controls.folderText && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, m_controls.folderText, &QLineEdit::selectAll);
    // The event always passes on, so the box still gets its focus.
    return QObject::eventFilter(watched, event);
}
