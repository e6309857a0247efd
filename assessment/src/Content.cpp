/*
 * Makes the content, question and title objects, hands each the data controller it works on, and
 * returns them as interface pointers so that callers need not know the concrete classes.
 */
#include "Assessment/Content.h"

#include "Assessment/ContentFactory.h"
#include "Assessment/IDataController.h"
#include "Assessment/Question.h"
#include "Assessment/Title.h"

const boost::shared_ptr<IContent> NULL_ICONTENTPTR;

Content::Content(const boost::shared_ptr<IDataController>& dataController)
    : dataController(dataController)
{
}

Content::~Content() = default;

// The kind and the guid are ignored: each call gives a plain Content. Use createQuestion or
// createTitle for a page.
boost::shared_ptr<IContent> ContentFactory::create(
    Enumeration, const boost::shared_ptr<IDataController>& dataController, const Voxtal::StringBuffer&)
{
    return boost::shared_ptr<IContent>(new Content(dataController));
}

boost::shared_ptr<IQuestion> ContentFactory::createQuestion(
    const boost::shared_ptr<IDataController>& dataController, const Voxtal::StringBuffer& pageGuid)
{
    return boost::shared_ptr<IQuestion>(new Question(dataController, pageGuid));
}

boost::shared_ptr<ITitle> ContentFactory::createTitle(
    const boost::shared_ptr<IDataController>& dataController, const Voxtal::StringBuffer& pageGuid)
{
    return boost::shared_ptr<ITitle>(new Title(dataController, pageGuid));
}
