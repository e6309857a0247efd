#pragma once

// Hands the wizard's windows to the installer's operations, which reach
// them only through WorkFlowWindows. The program calls Register once before
// it runs an action; so does every test that wants the real windows.
class WizardWindows {
public:
    WizardWindows() = delete;

    static void Register();
};
