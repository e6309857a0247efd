/*
 * Static factories that turn a lesson's data controller and an identifier into a shared page
 * handle, typed as the content, question or title interface. Forward declarations suffice, so
 * including this pulls in no handle class.
 */
#pragma once

#include <boost/shared_ptr.hpp>

namespace Voxtal {
class StringBuffer;
}

class IContent;
class IDataController;
class IQuestion;
class ITitle;

class ContentFactory {
public:
    enum Enumeration { Default = 0 };

    ContentFactory() = delete;
    // The identifier is not kept.
    static boost::shared_ptr<IContent> create(Enumeration kind,
        const boost::shared_ptr<IDataController>& dataController, const Voxtal::StringBuffer& guid);
    static boost::shared_ptr<IQuestion> createQuestion(
        const boost::shared_ptr<IDataController>& dataController, const Voxtal::StringBuffer& pageGuid);
    static boost::shared_ptr<ITitle> createTitle(
        const boost::shared_ptr<IDataController>& dataController, const Voxtal::StringBuffer& pageGuid);
};
