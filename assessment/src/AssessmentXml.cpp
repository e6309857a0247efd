#include "Assessment/AssessmentXml.h"

#include "Voxtal/XmlCompactDocument.h"
#include "Voxtal/XmlDocument.h"

AssessmentXml::DocumentPtr AssessmentXml::getMultiAssessmentXmlDocument() const
{
    if (m_unbuiltMultiAssessmentDocument) {
        // The same DOM reading the file would have given. Kept unbuilt if
        // memory runs out, so the gradebook still saves.
        if (DocumentPtr built = m_unbuiltMultiAssessmentDocument->ToDoc()) {
            m_multiAssessmentXmlDocument = built;
            m_unbuiltMultiAssessmentDocument.reset();
        }
    }
    return m_multiAssessmentXmlDocument;
}

void AssessmentXml::setMultiAssessmentXmlDocument(DocumentPtr document)
{
    m_unbuiltMultiAssessmentDocument.reset();
    m_multiAssessmentXmlDocument = document;
}

void AssessmentXml::setUnbuiltMultiAssessmentDocument(
    std::shared_ptr<const Voxtal::XmlCompactDocument> gradebook)
{
    m_multiAssessmentXmlDocument.reset();
    m_unbuiltMultiAssessmentDocument = gradebook;
}
