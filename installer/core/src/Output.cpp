/*
 * Reports messages to the user, in English on standard error and translated in a message box. The
 * English texts sit in a table filled once, keyed by the number of the eStrings value, and also
 * serve as keys for the translation. The Error overloads meet in one method that writes the line
 * and then, if asked, shows a box. A presenter set through SetPresenter takes the place of the
 * built-in boxes for both Error and Show.
 */
#include "Output.h"

#include "ConsoleWrite.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QPushButton>
#include <QThread>
#include <map>
#include <mutex>
#include <unistd.h>
#include <utility>

namespace {

std::map<int, CAtlStringA>& stringTable()
{
    static std::map<int, CAtlStringA> table;
    return table;
}

std::once_flag g_initialized;

// An empty presenter means the built-in boxes are used. Being a local static, it is built on first
// use, whatever the order in which other globals start up.
AfxMessageBoxPresenter& presenter()
{
    static AfxMessageBoxPresenter current;
    return current;
}

int showMessageBox(const AfxMessageBoxRequest& request)
{
    // A box needs the GUI thread of a GUI application; elsewhere the line on
    // standard error is all there is.
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application || QThread::currentThread() != application->thread())
        return -1;
    QMessageBox box(QMessageBox::Critical, request.title, request.text, QMessageBox::Ok, nullptr,
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint);
    box.exec();
    return 0;
}

// A box of the caller's own on the GUI thread; the index of the clicked
// button, -1 when none was clicked or no box can be shown.
int showRequest(const AfxMessageBoxRequest& request)
{
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application || QThread::currentThread() != application->thread())
        return -1;
    // Indexed by request.icon, so the order here has to follow the numbering of that enum.
    static const QMessageBox::Icon icons[]
        = { QMessageBox::Critical, QMessageBox::Question, QMessageBox::Warning, QMessageBox::Information };
    QMessageBox box(icons[request.icon], request.title, request.text, QMessageBox::NoButton, nullptr,
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint);
    // Standard buttons where the caption is one, so that Escape means No
    // or Cancel.
    static const std::pair<const char*, QMessageBox::StandardButton> standard[] = { { "OK", QMessageBox::Ok },
        { "Yes", QMessageBox::Yes }, { "No", QMessageBox::No }, { "Cancel", QMessageBox::Cancel } };
    // Kept in the order of request.buttons, because the box may lay its buttons out differently
    // and the returned index must refer to the request.
    QList<QAbstractButton*> buttons;
    for (const QString& caption : request.buttons) {
        QAbstractButton* button = nullptr;
        for (const auto& known : standard)
            if (caption == QLatin1String(known.first))
                button = box.addButton(known.second);
        buttons.append(button ? button : box.addButton(caption, QMessageBox::ActionRole));
    }
    // An index out of range, such as -1, leaves the default button to Qt.
    if (request.defaultButton >= 0 && request.defaultButton < buttons.size())
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons[request.defaultButton]));
    box.exec();
    // A button the request did not name is not in the list and gives -1, like no button at all.
    // That covers the OK button Qt adds to a box without any.
    return buttons.indexOf(box.clickedButton());
}

} // namespace

void Output::Initialize()
{
    std::call_once(g_initialized, [] {
        // The position in this list is the eStrings number, so a text inserted or removed in the
        // middle shifts the ones after it. Neighbouring literals without a comma form one text; a
        // lost comma would join two messages and shift the rest as well.
        static const char* const texts[] = {
            "Could not load the configuration.",
            "You must have write permissions for the destination directory:\n%1",
            "Mosaiq",
            "Please select another directory.",
            "Could not read preferences.",
            "Could not save preferences.",
            "Could not copy the configuration files.",
            "Could not download the file:\n%1\nMake sure the computer has an active Internet connection.",
            "Could not register file associations.",
            "Cannot find the source for this Gallery.",
            "There is an update for the application. Click OK to start.",
            "Could not download the update for Mosaiq.",
            "Uninstall complete.",
            "Another instance of this application is running. Please use it instead.",
            "The Gallery must update all categories in order to install or update language packs.",
            "The Gallery must update all categories in order to install or update your selected language "
            "pack(s).\n\nDo you want to continue?",
            "Installing too many language packs can slow down Gallery performance. Do you want to continue?",
            "An error occurred. The Gallery couldn't complete your requested changes.\n\nDo you want to see "
            "the "
            "list of failed items?",
            "The Gallery cancelled your requested changes.",
            "Failed to read current state of the Gallery.",
        };
        std::map<int, CAtlStringA>& table = stringTable();
        for (int i = 0; i < static_cast<int>(sizeof texts / sizeof texts[0]); ++i)
            table[i] = CAtlStringA(texts[i]);
    });
}

CAtlStringA Output::GetString(eStrings message)
{
    // Filled once before the first look-up, and never changed after, so any
    // thread may read it.
    Initialize();
    const auto& table = stringTable();
    const auto it = table.find(static_cast<int>(message));
    // A number outside the table gives an empty string rather than an error.
    return it == table.end() ? CAtlStringA() : it->second;
}

CAtlStringA Output::GetString(eStrings message, const CAtlStringA& argument)
{
    CAtlStringA text = GetString(message);
    text.Replace("%1", argument.GetString());
    return text;
}

QString Output::GetTranslatedString(eStrings message)
{
    const CAtlStringA english = GetString(message);
    if (english.IsEmpty())
        return QString();
    // The English text is the look-up key in the QObject context, so rewording a table entry loses
    // its translation until the translation files follow.
    return QObject::staticMetaObject.tr(english.GetString(), nullptr, -1);
}

QString Output::GetTranslatedString(eStrings message, const CAtlStringA& argument)
{
    const QString text = GetTranslatedString(message);
    if (text.isEmpty())
        return text;
    // The argument is taken as UTF-8 bytes, unlike the wide-character detail of ErrorWithDetail.
    return text.arg(QString::fromUtf8(argument.GetString(), argument.GetLength()));
}

void Output::Error(eStrings message, bool showBox)
{
    Error(GetTranslatedString(message), GetString(message), showBox);
}

void Output::Error(eStrings message, const CAtlStringA& argument, bool showBox)
{
    Error(GetTranslatedString(message, argument), GetString(message, argument), showBox);
}

// The English line is written first and whether or not a box is wanted, so there is a record even
// where no box can appear. The answer of the box or presenter is not used.
void Output::Error(const QString& translated, const CAtlStringA& english, bool showBox)
{
    CAtlStringA line = english;
    line += "\n";
    WriteWhole(STDERR_FILENO, line.GetString(), static_cast<size_t>(line.GetLength()));
    if (!showBox)
        return;
    AfxMessageBoxRequest request;
    request.icon = AfxMessageBoxRequest::Critical;
    request.title = GetTranslatedString(Title);
    request.text = translated;
    request.buttons = QStringList { QStringLiteral("OK") };
    request.defaultButton = 0;
    if (presenter())
        presenter()(request);
    else
        showMessageBox(request);
}

void Output::ErrorWithDetail(eStrings message, const CAtlString& detail, bool showBox)
{
    if (detail.IsEmpty()) {
        Error(message, showBox);
        return;
    }
    const QString shown = QString::fromWCharArray(detail.GetString(), detail.GetLength());
    const QByteArray line = shown.toUtf8();
    CAtlStringA english = GetString(message);
    english += "\n";
    english += CAtlStringA(line.constData(), line.size());
    // The detail is joined on rather than put in through arg, so a "%1" inside it stays as it is.
    // The box has a blank line before the detail, standard error just a line break.
    Error(GetTranslatedString(message) + QStringLiteral("\n\n") + shown, english, showBox);
}

// Returns the index of the clicked button in request.buttons, or -1 without one; with a presenter
// set, its answer is passed on unchanged.
int Output::Show(const AfxMessageBoxRequest& request)
{
    if (presenter())
        return presenter()(request);
    return showRequest(request);
}

// Hands back the previous presenter so that the caller can restore it later; an empty replacement
// brings the built-in boxes back.
AfxMessageBoxPresenter Output::SetPresenter(AfxMessageBoxPresenter replacement)
{
    return std::exchange(presenter(), std::move(replacement));
}

AfxMessageBoxPresenter Output::GetPresenter()
{
    return presenter();
}
