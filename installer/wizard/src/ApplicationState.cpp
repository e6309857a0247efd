/*
 * Holds the language list and installation controller that the tree models and items share, along
 * with the brushes for their rows. FillBrushes derives all four brushes from one base colour and
 * has to run again when that colour changes.
 */
#include "ApplicationState.h"

#include "CInstallationController.h"
#include "LanguageList.h"

#include <QLinearGradient>

namespace {

QBrush fading(const QColor& tint, const QColor& base)
{
    // The tint runs out over the first 200 units from the left; beyond that the gradient goes on
    // in the plain base colour.
    QLinearGradient gradient(QPointF(0, 0), QPointF(200, 0));
    gradient.setColorAt(0, tint);
    gradient.setColorAt(1, base);
    return QBrush(gradient);
}

} // namespace

ApplicationState::ApplicationState(boost::shared_ptr<LanguageXml::LanguageList> languages,
    boost::shared_ptr<CInstallationController> installationController)
    : languageList(std::move(languages))
    , controller(std::move(installationController))
{
}

void ApplicationState::FillBrushes(const QColor& base)
{
    normalBrush = QBrush(base);
    // Alpha 50 of 255 makes the tint about one fifth opaque.
    addedBrush = fading(QColor(0, 255, 0, 50), base);
    removedBrush = fading(QColor(255, 0, 0, 50), base);
    updatedBrush = fading(QColor(0, 0, 255, 50), base);
}
