/*
 * Puts the registration into a function-local static's initializer, so later calls do nothing.
 */
#include "WizardDialogResources.h"

#include <QtGlobal>

static void initResources()
{
    Q_INIT_RESOURCE(wizard_dialogs);
}

void InitWizardDialogResources()
{
    static const bool done = (initResources(), true);
    Q_UNUSED(done);
}
