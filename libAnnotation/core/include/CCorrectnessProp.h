#pragma once

// The feedback mark of a question item (code 103), the text shown with it
// and two integers of its creator. Only the marks are compared; mark 3
// stands for mixed.

#include "CAnnProp.h"
#include "CAtlString.h"
#include "QuestionTypes.h"

#include <cstdint>

class CCorrectnessProp : public CAnnProp {
public:
    CCorrectnessProp()
        : CAnnProp(PROPERTYID(103))
    {
    }

    // The second integer belongs to the record it was set on: a clone starts
    // it at 0.
    CAnnProp* Clone() const override
    {
        CCorrectnessProp* copy = new CCorrectnessProp;
        copy->m_Correctness = m_Correctness;
        copy->m_Text = m_Text;
        copy->m_nValue = m_nValue;
        return copy;
    }
    bool IsEqual(const CAnnProp& other) const override
    {
        return m_Correctness == static_cast<const CCorrectnessProp&>(other).m_Correctness;
    }
    void SetInvalidValue() override { m_Correctness = E_CORRECTNESS(3); }
    void CopyFrom(const CAnnProp& other) override
    {
        const CCorrectnessProp& that = static_cast<const CCorrectnessProp&>(other);
        m_Correctness = that.m_Correctness;
        m_Text = that.m_Text;
        m_nValue = that.m_nValue;
        m_nValue2 = that.m_nValue2;
    }

    E_CORRECTNESS m_Correctness = CORRECTNESS_CORRECT;
    CAtlString m_Text;
    int32_t m_nValue = 0;
    int32_t m_nValue2 = 0;
};
