/*
 * Presents one title page of a lesson as an object: the page's identifier and the data controller
 * are given at construction, and the getters and updates of ITitle then need no page argument. The
 * getters take a fallback text and a flag for the kept copy, while the updates have no such flag
 * and report through a bool.
 */
#pragma once

#include "Assessment/ITitle.h"

class IDataController;

// A title page's handle: its identifier and a share of the data controller.
class Title : public ITitle {
public:
    Title(const boost::shared_ptr<IDataController>& dataController, const Voxtal::StringBuffer& pageGuid);
    ~Title() override;

    Voxtal::StringBuffer getAssessmentTitle(
        const Voxtal::StringBuffer& defaultValue, const bool& fromKeepACopy) override;
    Voxtal::StringBuffer getAssessmentSubject(
        const Voxtal::StringBuffer& defaultValue, const bool& fromKeepACopy) override;
    Voxtal::StringBuffer getAssessmentTopic(
        const Voxtal::StringBuffer& defaultValue, const bool& fromKeepACopy) override;
    Voxtal::StringBuffer getAssessmentType(
        const Voxtal::StringBuffer& defaultValue, const bool& fromKeepACopy) override;
    Voxtal::StringBuffer getAssessmentTimeLimit(
        const Voxtal::StringBuffer& defaultValue, const bool& fromKeepACopy) override;
    Voxtal::StringBuffer getAssessmentFeedback(
        const Voxtal::StringBuffer& defaultValue, const bool& fromKeepACopy) override;
    Voxtal::StringBuffer getAssessmentDisplayAverage(
        const Voxtal::StringBuffer& defaultValue, const bool& fromKeepACopy) override;
    Voxtal::StringBuffer getAssessmentDisplayCorrect(
        const Voxtal::StringBuffer& defaultValue, const bool& fromKeepACopy) override;
    Voxtal::StringBuffer getRememberNames(
        const Voxtal::StringBuffer& defaultValue, const bool& fromKeepACopy) override;
    // Unlike the other updates this one takes a bare UTF-16 pointer, as the method of the same
    // name in TitlePageDataController does.
    bool updateAssessmentAverageFeedback(const char16_t* value) override;
    bool updateRememberNames(const Voxtal::StringBuffer& value) override;
    bool updateAssessmentFeedback(const Voxtal::StringBuffer& value) override;
    bool updateAssessmentTitle(const Voxtal::StringBuffer& value) override;
    bool updateAssessmentTopic(const Voxtal::StringBuffer& value) override;
    bool updateAssessmentType(const Voxtal::StringBuffer& value) override;
    bool updateAssessmentTimeLimit(const Voxtal::StringBuffer& value) override;
    bool updateAssessmentSubject(const Voxtal::StringBuffer& value) override;
    // Counterpart of getAssessmentDisplayCorrect, under a longer name.
    bool updateAssessmentDisplayCorrectAnswer(const Voxtal::StringBuffer& value) override;

private:
    Voxtal::StringBuffer pageGuid;
    // Shared ownership keeps the controller alive at least as long as this title.
    boost::shared_ptr<IDataController> dataController;
};
