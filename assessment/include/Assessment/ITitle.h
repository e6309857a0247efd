/*
 * Reads and changes the settings of an assessment's title page, such as title, subject, topic,
 * type, time limit and feedback. The getters share one shape, a default value and a flag for the
 * kept copy, while the updates take only the new value and return a bool. Since the updates have
 * no such flag, a caller cannot direct one at the kept copy.
 */
#pragma once

// The title page of a lesson's assessment; every call reaches the title-page
// sub-controller at once. The slot order is fixed.

#include "Assessment/IContent.h"
#include "Voxtal/StringBuffer.h"

class ITitle : public IContent {
public:
    virtual Voxtal::StringBuffer getAssessmentTitle(
        const Voxtal::StringBuffer& defaultValue, const bool& fromKeepACopy)
        = 0;
    virtual Voxtal::StringBuffer getAssessmentSubject(
        const Voxtal::StringBuffer& defaultValue, const bool& fromKeepACopy)
        = 0;
    virtual Voxtal::StringBuffer getAssessmentTopic(
        const Voxtal::StringBuffer& defaultValue, const bool& fromKeepACopy)
        = 0;
    virtual Voxtal::StringBuffer getAssessmentType(
        const Voxtal::StringBuffer& defaultValue, const bool& fromKeepACopy)
        = 0;
    virtual Voxtal::StringBuffer getAssessmentTimeLimit(
        const Voxtal::StringBuffer& defaultValue, const bool& fromKeepACopy)
        = 0;
    virtual Voxtal::StringBuffer getAssessmentFeedback(
        const Voxtal::StringBuffer& defaultValue, const bool& fromKeepACopy)
        = 0;
    virtual Voxtal::StringBuffer getAssessmentDisplayAverage(
        const Voxtal::StringBuffer& defaultValue, const bool& fromKeepACopy)
        = 0;
    virtual Voxtal::StringBuffer getAssessmentDisplayCorrect(
        const Voxtal::StringBuffer& defaultValue, const bool& fromKeepACopy)
        = 0;
    virtual Voxtal::StringBuffer getRememberNames(
        const Voxtal::StringBuffer& defaultValue, const bool& fromKeepACopy)
        = 0;
    // The only update taking a bare UTF-16 pointer instead of a StringBuffer, so the caller must
    // keep the characters alive for the length of the call.
    virtual bool updateAssessmentAverageFeedback(const char16_t* value) = 0;
    virtual bool updateRememberNames(const Voxtal::StringBuffer& value) = 0;
    virtual bool updateAssessmentFeedback(const Voxtal::StringBuffer& value) = 0;
    virtual bool updateAssessmentTitle(const Voxtal::StringBuffer& value) = 0;
    virtual bool updateAssessmentTopic(const Voxtal::StringBuffer& value) = 0;
    virtual bool updateAssessmentType(const Voxtal::StringBuffer& value) = 0;
    virtual bool updateAssessmentTimeLimit(const Voxtal::StringBuffer& value) = 0;
    virtual bool updateAssessmentSubject(const Voxtal::StringBuffer& value) = 0;
    virtual bool updateAssessmentDisplayCorrectAnswer(const Voxtal::StringBuffer& value) = 0;
};
