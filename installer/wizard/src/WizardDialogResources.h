#pragma once

// Registers the dialogs' pictures (":/images/...") once; the library is
// static, so nothing else would pull them in.
void InitWizardDialogResources();
