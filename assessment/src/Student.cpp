/*
 * Represents one student's submission while old responses are being added to it. Building a
 * Student with full details creates the submission element in the gradebook at once, and
 * StudentImpl keeps a pointer to that element together with the document it came from. Later
 * responses go through the student data controller to that same element.
 */
#include "Assessment/Student.h"

#include "Assessment/IDataController.h"
#include "Assessment/StudentDataController.h"
#include "Assessment/StudentImpl.h"

const boost::shared_ptr<Student> NULL_STUDENTPTR;

Student::Student(const boost::shared_ptr<IDataController>& dataController)
    : impl(new StudentImpl(dataController))
{
}

Student::Student(const Voxtal::StringBuffer& assessmentGuid, const Voxtal::StringBuffer& studentId,
    const Voxtal::StringBuffer& number, const Voxtal::StringBuffer& familyName,
    const Voxtal::StringBuffer& givenName, const bool& absent,
    const boost::shared_ptr<IDataController>& dataController)
    : impl(new StudentImpl(assessmentGuid, studentId, number, familyName, givenName, absent, dataController))
{
}

// Each constructor allocates its own StudentImpl, and it is released here.
Student::~Student()
{
    delete impl;
}

void Student::addOldResponseToSubmission(const QResponse& response, const bool& skipped)
{
    impl->addOldResponseToSubmission(response, skipped);
}

Voxtal::StringBuffer Student::getFamilyName()
{
    return impl->getFamilyName();
}
Voxtal::StringBuffer Student::getGivenName()
{
    return impl->getGivenName();
}

StudentImpl::StudentImpl(const boost::shared_ptr<IDataController>& dataController)
    : dataController(dataController)
{
}

StudentImpl::StudentImpl(const Voxtal::StringBuffer& assessmentGuid, const Voxtal::StringBuffer& studentId,
    const Voxtal::StringBuffer& number, const Voxtal::StringBuffer& familyName,
    const Voxtal::StringBuffer& givenName, const bool& absent,
    const boost::shared_ptr<IDataController>& dataController)
    : assessmentGuid(assessmentGuid)
    , studentId(studentId)
    , number(number)
    , familyName(familyName)
    , givenName(givenName)
    , absent(absent)
    , dataController(dataController)
{
    // Remembered so that addOldResponseToSubmission can tell whether the gradebook has been
    // replaced since the submission was created.
    gradebook = dataController->getMultiAssessmentXmlDocument();
    // Constructing the object therefore changes the gradebook. The result is null if there is no
    // gradebook or no submissions element for this assessment.
    submission = dataController->getStudentDataController()->addStudentSubmission(
        assessmentGuid, studentId, number, familyName, givenName, absent);
}

void StudentImpl::addOldResponseToSubmission(const Student::QResponse& response, const bool& skipped)
{
    // The submission pointer belongs to the tree it was created in. Once the controller holds a
    // different document, writing through it would miss the current gradebook or touch a dead
    // node, so the response is dropped without notice.
    if (!submission || dataController->getMultiAssessmentXmlDocument() != gradebook)
        return;
    dataController->getStudentDataController()->addOldResponseToSubmission(
        submission, response.questionId, response.computerMarks, response.responseText, skipped);
}
