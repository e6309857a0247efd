#pragma once

// The main window over the real installation controller and a source made
// by the example-source builder (Maps and Shapes, a German pack), with the
// boxes answered through the installer's presenter and the modal dialogs
// (progress "Finish", failure log, proxy settings) handled by a script that
// runs from the event loop.

#include "CAtlString.h"
#include "CGalleryInstallation.h"
#include "CGalleryInstallationItem.h"
#include "CInstallationController.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "ConfigurationWrapper.h"
#include "GSTreeView.h"
#include "InstallerTestSupport.h"
#include "LanguageList.h"
#include "MainWidget.h"
#include "MainWindow.h"
#include "Output.h"
#include "ProxyHandler.h"
#include "ReadProgressDlg.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <boost/make_shared.hpp>
#include <functional>
#include <memory>
#include <vector>

namespace wizardtest {

const QString ExampleConfig = QStringLiteral(MOSAIQ_EXAMPLES_DIR "/gallery-set/config");
const QString SourceBuilder = QStringLiteral(MOSAIQ_EXAMPLES_DIR "/gallery-set/make_source.py");
const char MapsId[] = "4b8e2d70-93c1-4f5a-a6d2-0e7c3f19b845";
const char ShapesId[] = "c2a91f36-5e04-4d7b-b8f3-61d0a4e7c259";

using installertest::bytesOf;
using installertest::put;
using installertest::wide;

inline QString text(const CAtlString& s)
{
    return QString::fromWCharArray(s.GetString());
}

inline QString fresh(const QString& name)
{
    return installertest::scratch("mainwindow", name);
}

// A fresh source from the builder; empty when it could not run.
inline QString makeSource(const QString& name)
{
    const QString folder = fresh(name);
    QProcess builder;
    builder.start(QStringLiteral("python3"), { SourceBuilder, folder });
    if (!builder.waitForFinished(60000) || builder.exitStatus() != QProcess::NormalExit
        || builder.exitCode() != 0 || !QFileInfo::exists(folder + "/gallery_categories.xml"))
        return QString();
    return folder;
}

// German with its native name, and two others.
inline void useLanguageList(bool empty = false)
{
    const QByteArray three
        = "<Languages>"
          "<Language Code=\"de\" ID=\"0407\" EnglishName=\"German\" NativeName=\"Deutsch\"/>"
          "<Language Code=\"fr\" ID=\"040C\" EnglishName=\"French\" NativeName=\"Fran\xC3\xA7"
          "ais\"/>"
          "<Language Code=\"it\" ID=\"0410\" EnglishName=\"Italian\"/>"
          "</Languages>";
    installertest::useLanguages(empty ? QByteArray() : three);
}

inline boost::shared_ptr<ConfigurationWrapper> exampleConfiguration(
    const QString& destination, const QString& folder = ExampleConfig)
{
    auto configuration = boost::make_shared<ConfigurationWrapper>();
    configuration->ReadFromDir(COrvanDirectoryPath(wide(folder)));
    configuration->SetDestination(COrvanDirectoryPath(wide(destination)));
    return configuration;
}

// A box as the presenter saw it.
struct Box {
    int icon;
    QString title;
    QString text;
    QStringList buttons;
};

// Records every box of the installer's presenter and answers from a list
// (index of the button; -1 when the list is empty, as Escape would).
class Boxes {
public:
    Boxes()
    {
        previous = Output::SetPresenter([this](const AfxMessageBoxRequest& request) {
            shown.push_back({ int(request.icon), request.title, request.text, request.buttons });
            return answers.empty() ? -1 : answers.takeFirst();
        });
    }
    ~Boxes() { Output::SetPresenter(previous); }
    QStringList texts() const
    {
        QStringList out;
        for (const Box& b : shown)
            out << b.text;
        return out;
    }

    std::vector<Box> shown;
    QList<int> answers;

private:
    AfxMessageBoxPresenter previous;
};

// Looks at the visible dialogs every 10 ms and lets each handler act on
// them; a handler returns true when it did something. Every dialog still
// open after the time limit is rejected, so a test fails instead of hanging.
class ModalScript {
public:
    using Handler = std::function<bool(QDialog*)>;

    explicit ModalScript(int limitMilliseconds = 60000)
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] { tick(); });
        timer.start();
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [this] {
            timedOut = true;
            timer.stop();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QDialog*>(w);
                    dialog && dialog->isVisible() && dialog->isModal())
                    dialog->reject();
        });
        guard.start(limitMilliseconds);
    }
    void on(Handler handler) { handlers.push_back(std::move(handler)); }

    bool timedOut = false;

private:
    void tick()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(w);
            if (!dialog || !dialog->isVisible())
                continue;
            for (Handler& handler : handlers)
                if (handler(dialog))
                    return;
        }
    }

    QTimer timer;
    QTimer guard;
    std::vector<Handler> handlers;
};

// The window as the installer's normal action opens it: built, told about
// the source, registered with the controller and read once behind its
// reading dialog.
struct Wizard {
    Wizard(
        const QString& source, const QString& destination, const QString& configurationFolder = ExampleConfig)
        : configuration(exampleConfiguration(destination, configurationFolder))
        , controller(boost::make_shared<CInstallationController>())
    {
        controller->m_pConfiguration = configuration;
        controller->m_strSource = wide(source);
        controller->m_pProxyObserver = &proxy;
        window = std::make_unique<MainWindow>(controller, configuration, &proxy);
        window->SetSourceAvailable(true);
        controller->AddInstallationObserver(window.get());
    }
    ~Wizard() { controller->Dispose(); }

    bool read()
    {
        ReadProgressDlg* reading = window->GetReadProgressDlg();
        reading->show();
        const bool ok = controller->ReadGalleryState(reading->Observer());
        reading->hide();
        return ok;
    }
    void show()
    {
        window->show();
        QApplication::processEvents();
    }

    MainWidget* widget() const { return window->findChild<MainWidget*>(); }
    GSTreeView* categories() const { return widget()->CategoriesView(); }
    // Row of a category below "All Categories", by its shown title.
    QModelIndex category(const QString& title) const
    {
        const QAbstractItemModel* model = categories()->model();
        const QModelIndex group = model->index(0, 0);
        for (int r = 0; r < model->rowCount(group); ++r)
            if (model->index(r, 0, group).data().toString().startsWith(title))
                return model->index(r, 0, group);
        return QModelIndex();
    }
    void click(const QModelIndex& index) const
    {
        categories()->scrollTo(index);
        const QRect rect = categories()->visualRect(index);
        QTest::mouseClick(categories()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }
    int action(const char* id) const
    {
        CGalleryInstallation* engine = controller->GetInstallation();
        CGalleryInstallationItem* item
            = engine ? engine->GetByIdentifier(wide(QString::fromLatin1(id)).GetString()) : nullptr;
        return item ? int(item->GetAction()) : -1;
    }
    QPushButton* button(QDialogButtonBox::StandardButton which) const
    {
        return window->findChild<QDialogButtonBox*>("buttonBox")->button(which);
    }

    ProxyHandler proxy;
    boost::shared_ptr<ConfigurationWrapper> configuration;
    boost::shared_ptr<CInstallationController> controller;
    std::unique_ptr<MainWindow> window;
};

} // namespace wizardtest
