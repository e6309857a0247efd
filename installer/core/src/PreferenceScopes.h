#pragma once

// The preference store's scope for values every user of the machine shares.
constexpr int kSystemScope = 0;
