/*
 * Keeps one plug-in host for the process and counts its users: Instance() adds one, UnloadPlugin()
 * takes one away, and the last user's call unloads the library and deletes the host. The host also
 * sets up a script context whose window, top and location getters call back into native code. The
 * remaining queries go to the implementation object.
 */
#include "NSPluginHostCtrl.h"

#include "JSContext.h"
#include "JSObject.h"
#include "NSPluginHostCtrlImpl.h"
#include "NSPluginHostLocation.h"

#include <QJSEngine>

#include <exception>

NSPluginHostCtrl* NSPluginHostCtrl::pInstance = nullptr;
int NSPluginHostCtrl::pInstanceCount = 0;

namespace {

const NSPluginHostLocationRecord NSPluginHostCtrlLocation = { "test.html", "test.html" };

// window, top (read-only, permanent, each with a "location" getter) and a
// global "location" with the same getter.
const char NSPluginHostCtrlDefinitions[]
    = "(function (g, reader) {\n"
      "  function define(name, line) {\n"
      "    var o = {};\n"
      "    Object.defineProperty(o, 'location', { get: function () {\n"
      "      return reader.read(line); }, enumerable: true });\n"
      "    Object.defineProperty(g, name, { value: o, enumerable: true });\n"
      "  }\n"
      "  define('window', 97);\n"
      "  define('top', 115);\n"
      "  Object.defineProperty(g, 'location', { get: function () {\n"
      "    return reader.read(97); }, enumerable: true });\n"
      "})";

} // namespace

QString NSPluginHostLocation::read(int line) const
{
    // An exception must not pass through the script engine that called this, so it becomes a
    // reported error and an empty string.
    try {
        const auto* record = static_cast<const NSPluginHostLocationRecord*>(m_context->ContextPrivate());
        return record ? QString::fromUtf8(record->first) : QString();
    } catch (const std::exception&) {
        // The line serves only this message: 97 for window and location, 115 for top.
        m_context->ReportError(QStringLiteral("C++ exception in file: %1 line: %2")
                                   .arg(QStringLiteral("libAnnotation/release/Linux/NSPluginHostCtrlImpl"))
                                   .arg(line));
        return QString();
    }
}

NSPluginHostCtrl::NSPluginHostCtrl()
    : m_impl(new NSPluginHostCtrlImpl)
    , m_context(new JSContext)
    , m_global(m_context->GlobalObject())
{
    m_context->SetContextPrivate(const_cast<NSPluginHostLocationRecord*>(&NSPluginHostCtrlLocation));
    QJSEngine& engine = m_context->Engine();
    // The engine owns the reader (JavaScript ownership of a parentless object).
    QJSValue reader = engine.newQObject(new NSPluginHostLocation(m_context));
    // The text is a function in parentheses, so evaluating it yields the function, which the call
    // then runs.
    QJSValue define = engine.evaluate(QString::fromLatin1(NSPluginHostCtrlDefinitions));
    define.call({ m_global->Value(), reader });
}

NSPluginHostCtrl::~NSPluginHostCtrl()
{
    if (pInstanceCount != 0)
        return;
    pInstance = nullptr;
    delete m_context;
    m_context = nullptr;
    m_global = nullptr;
    delete m_impl;
    m_impl = nullptr;
}

NSPluginHostCtrl* NSPluginHostCtrl::Instance()
{
    // Each call needs its own UnloadPlugin(), even when the host already exists.
    ++pInstanceCount;
    if (!pInstance)
        pInstance = new NSPluginHostCtrl;
    return pInstance;
}

int NSPluginHostCtrl::GetCount() const
{
    return pInstanceCount;
}

NSPluginHostCtrl* NSPluginHostCtrl::UnloadPlugin()
{
    // After two Instance() calls, the first call here goes from 2 to 1 and keeps the host; the
    // second reaches 0 and deletes it.
    if (pInstanceCount > 0)
        --pInstanceCount;
    if (pInstanceCount == 0 && m_impl) {
        m_impl->UnloadPlugin();
        // No member may be touched after this.
        delete this;
    }
    return nullptr;
}

bool NSPluginHostCtrl::IsPluginLoaded() const
{
    return m_impl && m_impl->IsPluginLoaded();
}

int NSPluginHostCtrl::InstalledFlashVersion() const
{
    return m_impl ? m_impl->InstalledFlashVersion() : 0;
}

const char* NSPluginHostCtrl::GetMimeType() const
{
    return m_impl ? m_impl->GetMimeType() : nullptr;
}

NPPluginFuncs NSPluginHostCtrl::GetNPPluginFuncs() const
{
    // The fallback table holds null pointers, so callers test an entry before calling it.
    return m_impl ? m_impl->PluginFuncs() : NPPluginFuncs();
}
