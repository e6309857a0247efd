#pragma once

// An object that hosts a math controller. Objects supplied by the host
// application may implement it; none of this library does.

#include "IUnknown.h"

#include <boost/shared_ptr.hpp>

class IAnnotationMathController;

// {8715BA22-02AD-45B5-A943-864642B9D6D3}
inline constexpr _GUID UUID_IAnnotationMathControllerHost
    = { 0x8715BA22, 0x02AD, 0x45B5, { 0xA9, 0x43, 0x86, 0x46, 0x42, 0xB9, 0xD6, 0xD3 } };

class IAnnotationMathControllerHost : public IUnknown {
public:
    ~IAnnotationMathControllerHost() override = default;
    HRESULT QueryInterface(const _GUID& iid, void** object) override = 0;
    ULONG AddRef() override = 0;
    ULONG Release() override = 0;

    virtual void SetController(const boost::shared_ptr<IAnnotationMathController>& controller) = 0;
    // Empty when there is none.
    virtual boost::shared_ptr<IAnnotationMathController> GetController() = 0;
};
