#pragma once

// Lists the gallery collections recorded as team content and lets the user
// pick one, pick a collection file ("Other Gallery...") or uninstall one.
// exec() answers 0 when cancelled, 1 for a listed collection, 2 for a file;
// on 1 and 2 the configuration handed in is loaded.

#include "CAtlArray.h"
#include "CGalleryExtensionInfo.h"

#include <QDialog>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <memory>

class ConfigurationWrapper;
class QListWidgetItem;

namespace Ui {
class GalleryChooser;
}

class GalleryChooser : public QDialog {
    Q_OBJECT
public:
    // Uninstalls the collection of a configuration; the bool asks for errors
    // in message boxes. True on success.
    using UninstallFunction = boost::function<bool(boost::shared_ptr<ConfigurationWrapper>, bool, QWidget*)>;

    GalleryChooser(boost::shared_ptr<ConfigurationWrapper> configuration, QWidget* parent = nullptr);
    ~GalleryChooser() override;

    void RefreshList();
    void Translate();
    void SetUninstallFunction(UninstallFunction function) { uninstallFunction = std::move(function); }

public Q_SLOTS:
    void OnOk();
    void OnUninstall();
    void OnCancel();
    void OnBrowse();
    void OnItemActivated(QListWidgetItem* item);
    void OnItemSelectionChanged();

private:
    // The record behind the first selected row; null without one.
    const CGalleryExtensionInfo* SelectedRecord() const;

    std::unique_ptr<Ui::GalleryChooser> ui;
    CAtlArray<CGalleryExtensionInfo> extensions;
    boost::shared_ptr<ConfigurationWrapper> configuration;
    UninstallFunction uninstallFunction;
};
