#pragma once

// A student added to an assessment's submissions; owns its implementation,
// so it is shared, never copied.

#include "Voxtal/StringBuffer.h"

#include <boost/shared_ptr.hpp>

class IDataController;
class StudentImpl;

class Student {
public:
    // One earlier response; the library reads computerMarks, questionId and
    // responseText only.
    struct QResponse {
        Voxtal::StringBuffer responseId;
        Voxtal::StringBuffer computerMarks;
        Voxtal::StringBuffer questionId;
        Voxtal::StringBuffer responseTime;
        Voxtal::StringBuffer responseText;
    };

    explicit Student(const boost::shared_ptr<IDataController>& dataController);
    Student(const Voxtal::StringBuffer& assessmentGuid, const Voxtal::StringBuffer& studentId,
        const Voxtal::StringBuffer& number, const Voxtal::StringBuffer& familyName,
        const Voxtal::StringBuffer& givenName, const bool& absent,
        const boost::shared_ptr<IDataController>& dataController);
    ~Student();
    Student(const Student&) = delete;
    Student& operator=(const Student&) = delete;

    void addOldResponseToSubmission(const QResponse& response, const bool& skipped);
    Voxtal::StringBuffer getFamilyName();
    Voxtal::StringBuffer getGivenName();

private:
    StudentImpl* impl;
};

extern const boost::shared_ptr<Student> NULL_STUDENTPTR;
