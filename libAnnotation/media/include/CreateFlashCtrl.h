#pragma once

// The container a Flash object plays its movie in: the plug-in container
// when a usable player is loaded, else the placeholder container.

class IFlashAnnotation;
class IFlashInterface;

// Owned by the caller. isFake is true unless the plug-in container came
// back; a null owner gives null.
IFlashInterface* CreateFlashCtrl(IFlashAnnotation* owner, bool& isFake);
// Always false: the player is looked for by CreateFlashCtrl.
bool IsFlashInstalled();
