/*
 * Binds one page id to the title page settings of a lesson, so that callers need not pass the id
 * with each request. A getter or updater fetches the title page controller from the shared data
 * controller, hands it the stored page id with the caller's arguments and returns its answer
 * unchanged. Nothing is cached here, so a value written through an updater is looked up afresh by
 * the next getter. The checks on values and the choice of RDF graph are made in
 * TitlePageDataController.
 */
#include "Assessment/Title.h"

#include "Assessment/IDataController.h"
#include "Assessment/TitlePageDataController.h"

// Both arguments are kept for the life of the object. The data controller must not be null,
// because the getters and updaters dereference it without a test.
Title::Title(const boost::shared_ptr<IDataController>& dataController, const Voxtal::StringBuffer& pageGuid)
    : pageGuid(pageGuid)
    , dataController(dataController)
{
}

Title::~Title() = default;

// The default comes back only when the chosen graph holds no title statement for the page. Without
// a graph the result is empty text, whatever default was passed. The other getters follow the same
// rule.
Voxtal::StringBuffer Title::getAssessmentTitle(
    const Voxtal::StringBuffer& defaultValue, const bool& fromKeepACopy)
{
    return dataController->getTitlePageDataController()->getAssessmentTitle(
        pageGuid, defaultValue, fromKeepACopy);
}

Voxtal::StringBuffer Title::getAssessmentSubject(
    const Voxtal::StringBuffer& defaultValue, const bool& fromKeepACopy)
{
    return dataController->getTitlePageDataController()->getAssessmentSubject(
        pageGuid, defaultValue, fromKeepACopy);
}

Voxtal::StringBuffer Title::getAssessmentTopic(
    const Voxtal::StringBuffer& defaultValue, const bool& fromKeepACopy)
{
    return dataController->getTitlePageDataController()->getAssessmentTopic(
        pageGuid, defaultValue, fromKeepACopy);
}

Voxtal::StringBuffer Title::getAssessmentType(
    const Voxtal::StringBuffer& defaultValue, const bool& fromKeepACopy)
{
    return dataController->getTitlePageDataController()->getAssessmentType(
        pageGuid, defaultValue, fromKeepACopy);
}

Voxtal::StringBuffer Title::getAssessmentTimeLimit(
    const Voxtal::StringBuffer& defaultValue, const bool& fromKeepACopy)
{
    return dataController->getTitlePageDataController()->getAssessmentTimeLimit(
        pageGuid, defaultValue, fromKeepACopy);
}

Voxtal::StringBuffer Title::getAssessmentFeedback(
    const Voxtal::StringBuffer& defaultValue, const bool& fromKeepACopy)
{
    return dataController->getTitlePageDataController()->getAssessmentFeedback(
        pageGuid, defaultValue, fromKeepACopy);
}

Voxtal::StringBuffer Title::getAssessmentDisplayAverage(
    const Voxtal::StringBuffer& defaultValue, const bool& fromKeepACopy)
{
    return dataController->getTitlePageDataController()->getAssessmentDisplayAverage(
        pageGuid, defaultValue, fromKeepACopy);
}

Voxtal::StringBuffer Title::getAssessmentDisplayCorrect(
    const Voxtal::StringBuffer& defaultValue, const bool& fromKeepACopy)
{
    return dataController->getTitlePageDataController()->getAssessmentDisplayCorrect(
        pageGuid, defaultValue, fromKeepACopy);
}

Voxtal::StringBuffer Title::getRememberNames(
    const Voxtal::StringBuffer& defaultValue, const bool& fromKeepACopy)
{
    return dataController->getTitlePageDataController()->getRememberNames(
        pageGuid, defaultValue, fromKeepACopy);
}

// Takes a raw pointer, unlike the other updaters. The value must be CAFB_SHOW or CAFB_NEVER;
// anything else returns false and leaves the stored setting alone.
bool Title::updateAssessmentAverageFeedback(const char16_t* value)
{
    return dataController->getTitlePageDataController()->updateAssessmentAverageFeedback(pageGuid, value);
}

bool Title::updateRememberNames(const Voxtal::StringBuffer& value)
{
    return dataController->getTitlePageDataController()->updateRememberNames(pageGuid, value);
}

bool Title::updateAssessmentFeedback(const Voxtal::StringBuffer& value)
{
    return dataController->getTitlePageDataController()->updateAssessmentFeedback(pageGuid, value);
}

bool Title::updateAssessmentTitle(const Voxtal::StringBuffer& value)
{
    return dataController->getTitlePageDataController()->updateAssessmentTitle(pageGuid, value);
}

bool Title::updateAssessmentTopic(const Voxtal::StringBuffer& value)
{
    return dataController->getTitlePageDataController()->updateAssessmentTopic(pageGuid, value);
}

bool Title::updateAssessmentType(const Voxtal::StringBuffer& value)
{
    return dataController->getTitlePageDataController()->updateAssessmentType(pageGuid, value);
}

bool Title::updateAssessmentTimeLimit(const Voxtal::StringBuffer& value)
{
    return dataController->getTitlePageDataController()->updateAssessmentTimeLimit(pageGuid, value);
}

bool Title::updateAssessmentSubject(const Voxtal::StringBuffer& value)
{
    return dataController->getTitlePageDataController()->updateAssessmentSubject(pageGuid, value);
}

// Writes the same predicate that getAssessmentDisplayCorrect reads, although the two names differ.
// Only DC_NEVER and DC_SHOW are accepted.
bool Title::updateAssessmentDisplayCorrectAnswer(const Voxtal::StringBuffer& value)
{
    return dataController->getTitlePageDataController()->updateAssessmentDisplayCorrectAnswer(
        pageGuid, value);
}
