#pragma once

// One page of a lesson: its data and its editing controller, kept together
// so that a page taken out of the list can be put back as the same objects.

#include "LessonDeclarations.h"

class CPageHolder {
public:
    CPageHolder(const boost::shared_ptr<CScrivPageController>& controller,
        const boost::shared_ptr<CScrivPageModel>& model)
        : m_controller(controller)
        , m_model(model)
    {
    }
    ~CPageHolder()
    {
        // The model is let go before the controller.
        m_model.reset();
        m_controller.reset();
    }

    CPageHolder(const CPageHolder&) = delete;
    CPageHolder& operator=(const CPageHolder&) = delete;

    const boost::shared_ptr<CScrivPageController>& Controller() const { return m_controller; }
    const boost::shared_ptr<CScrivPageModel>& Model() const { return m_model; }

private:
    boost::shared_ptr<CScrivPageController> m_controller;
    boost::shared_ptr<CScrivPageModel> m_model;
};
