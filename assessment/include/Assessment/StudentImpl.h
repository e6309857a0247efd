#pragma once

#include "Assessment/Student.h"

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace Voxtal {
class XmlDocument;
}

class StudentImpl {
public:
    explicit StudentImpl(const boost::shared_ptr<IDataController>& dataController);
    StudentImpl(const Voxtal::StringBuffer& assessmentGuid, const Voxtal::StringBuffer& studentId,
        const Voxtal::StringBuffer& number, const Voxtal::StringBuffer& familyName,
        const Voxtal::StringBuffer& givenName, const bool& absent,
        const boost::shared_ptr<IDataController>& dataController);

    // Adds nothing once the lesson holds another gradebook than the one the
    // submission was made in.
    void addOldResponseToSubmission(const Student::QResponse& response, const bool& skipped);
    Voxtal::StringBuffer getFamilyName() const { return familyName; }
    Voxtal::StringBuffer getGivenName() const { return givenName; }

private:
    Voxtal::StringBuffer assessmentGuid;
    Voxtal::StringBuffer studentId;
    Voxtal::StringBuffer number;
    Voxtal::StringBuffer familyName;
    Voxtal::StringBuffer givenName;
    bool absent = false;
    boost::shared_ptr<IDataController> dataController;
    // Keeps the submission's document alive while the element is used.
    boost::shared_ptr<Voxtal::XmlDocument> gradebook;
    xercesc::DOMElement* submission = nullptr;
};
