#pragma once

// A QTranslator that serves tr() from the ".strings" resource files, so the
// Qt user interface and the libraries share one set of translations.

#include <QTranslator>

class QStringsTranslator : public QTranslator {
    Q_OBJECT

public:
    using QTranslator::QTranslator;

    // Loads the product name's ".strings" file of locale from folder (or its
    // "Languages" subfolder) into the process's resource manager; true when
    // the locale's subfolder exists. The last two arguments are unused.
    bool load(const QString& locale, const QString& name, const QString& folder, const QString& = QString(),
        const QString& = QString());

    // The translation of sourceText, or sourceText itself: never empty, so
    // translators installed before this one are not consulted.
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
        int n = -1) const override;
    bool isEmpty() const override { return false; }
};
