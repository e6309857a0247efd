#pragma once

// A graph's zoom step, shared by the graph and its drawer. The engine's
// scale is 1.12 raised to the power -step; the step stays within
// [-50, 50] (about 289 down to 0.0035).

class ZoomControl {
public:
    static constexpr double kMinStep = -50;
    static constexpr double kMaxStep = 50;
    static constexpr double kStepFactor = 1.12;

    double Step() const { return m_step; }
    // Clamped into [kMinStep, kMaxStep]; answers the stored step.
    double SetStep(double step);
    // The engine scale of the current step.
    double Scale() const;
    static double ScaleForStep(double step);

private:
    double m_step = 0;
};
