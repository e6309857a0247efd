#pragma once

// An installation observer for the tests that keeps every report it is
// given, in order.

#include "IGalleryInstallationObserver.h"

#include <QList>
#include <QString>

namespace progressrec {

struct Report {
    eGalleryInstallationProgress kind;
    CGalleryInstallationItem* category;
    QString name;
    int step;
    int overall;
};

class RecordingObserver : public IGalleryInstallationObserver {
public:
    void InstallationProgress(eGalleryInstallationProgress kind, CGalleryInstallationItem* category,
        const wchar_t* name, int stepPercent, int overallPercent) override
    {
        reports.append(
            { kind, category, QString::fromWCharArray(name ? name : L""), stepPercent, overallPercent });
    }
    // How many reports of that kind came.
    int count(eGalleryInstallationProgress kind) const
    {
        int n = 0;
        for (const Report& r : reports)
            n += r.kind == kind;
        return n;
    }
    QList<Report> reports;
};

} // namespace progressrec
