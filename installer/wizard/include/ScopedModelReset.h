#pragma once

// Brackets a rebuild of a model with its reset notifications, also when the
// rebuild leaves early.
template <class Model> class ScopedModelReset {
public:
    using Operation = void (Model::*)();

    ScopedModelReset(Model& model, Operation begin, Operation end)
        : m_Model(model)
        , m_End(end)
    {
        (m_Model.*begin)();
    }
    ~ScopedModelReset() { (m_Model.*m_End)(); }
    ScopedModelReset(const ScopedModelReset&) = delete;
    ScopedModelReset& operator=(const ScopedModelReset&) = delete;

private:
    Model& m_Model;
    Operation m_End;
};
