#pragma once

#include <QBrush>
#include <boost/shared_ptr.hpp>

class CInstallationController;
class QColor;
namespace LanguageXml {
class LanguageList;
}

// What the wizard's trees share: the controller they ask, two switches of
// the main window and the four row backgrounds.
class ApplicationState {
public:
    ApplicationState(boost::shared_ptr<LanguageXml::LanguageList> languageList,
        boost::shared_ptr<CInstallationController> controller);

    // The three highlights fade from their tint at the left edge to the
    // normal background at 200 pixels.
    void FillBrushes(const QColor& base);

    bool showNativeNames = true;
    bool sourceAvailable = false;
    boost::shared_ptr<LanguageXml::LanguageList> languageList;
    boost::shared_ptr<CInstallationController> controller;
    QBrush normalBrush;
    QBrush addedBrush;
    QBrush removedBrush;
    QBrush updatedBrush;
};
