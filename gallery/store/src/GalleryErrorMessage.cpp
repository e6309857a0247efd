#include "GalleryErrorMessage.h"

#include "AfxMessageBox.h"
#include "CGallery.h"
#include "IGalleryDisplayResources.h"

#include <QCoreApplication>

void GalleryErrorMessage(const CAtlString& message)
{
    QString title;
    // A copy: another thread may replace the display resources meanwhile.
    if (const boost::shared_ptr<IGalleryDisplayResources> resources = CGallery::DisplayResources)
        title = resources->GetString(eGalleryStringError);
    // Without the browse view the title is translated here.
    if (title.isEmpty())
        title = QCoreApplication::translate("QObject", "Error");

    AfxMessageBoxRequest request;
    request.icon = AfxMessageBoxRequest::Critical;
    request.title = title;
    request.text = message;
    request.buttons = QStringList { QStringLiteral("OK") };
    request.defaultButton = -1;
    AfxMessageBoxShow(request);
}
