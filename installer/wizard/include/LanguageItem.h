#pragma once

#include "GSItem.h"
#include "Language.h"

#include <QBrush>

// A language-pack row. Its kind (an int at column 0, Qt::UserRole) says
// what it shows and what a click does; check state and colour are read
// from the controller on every request.
class LanguageItem : public GSItem {
public:
    enum Kind {
        KindInstalled = 1,
        KindAvailable = 2,
        KindInstalledWithUpdate = 3,
        KindUpdateAll = 4,
        KindSummary = 5,
    };

    LanguageItem(boost::shared_ptr<ApplicationState> state, LanguageXml::Language language);

    QVariant GetData(int column, int role) const override;
    bool ToggleState() override;

    int GetKind() const;
    QString GetDisplay() const;
    QBrush GetBackground() const;
    QVariant GetCheckState() const;
    const LanguageXml::Language& GetLanguage() const { return m_Language; }

private:
    bool IsSelected() const;

    LanguageXml::Language m_Language;
};
