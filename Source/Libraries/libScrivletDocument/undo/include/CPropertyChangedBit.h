#pragma once

// A property of an object changed. The bit owns copies of both values: the
// caller's records die with the change's event. A redo after an undo keeps
// the value it found for the next undo.

#include "CUndoBitOnOnePage.h"

#include <memory>

class CPropertyChangedBit : public CUndoBitOnOnePage {
public:
    CPropertyChangedBit(const boost::shared_ptr<IScrivPageController>& controller, ANNOTATION_ID id,
        const CAnnProp* oldProperty, const CAnnProp* newProperty, const POINTER_ID& pointer);
    ~CPropertyChangedBit() override;

    // False when the value to put back was not given.
    bool Undo() override;
    bool Redo() override;

protected:
    std::unique_ptr<CAnnProp> m_oldProperty;
    std::unique_ptr<CAnnProp> m_newProperty;
    ANNOTATION_ID m_id;
    POINTER_ID m_pointer;

private:
    bool Put(const CAnnProp* property);

    bool m_undone = false;
};
