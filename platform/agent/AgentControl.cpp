/*
 * Keeps loaded characters in a map keyed by lower-case name, so lookups ignore case. Load resolves
 * the file through the path lookup, reads it with frame decoding deferred to first use, and builds
 * the character at the current origin. Unload retires the character and moves it to a list kept
 * until the control is destroyed, so references returned by Characters stay valid and throw on
 * use.
 */
#include "agent/AgentControl.h"

#include "PlatformError.h"
#include "agent/AgentCharacter.h"
#include "paths/IPathLookup.h"

namespace platform {

AgentControl::AgentControl(const IPathLookup& paths) : m_paths(paths) {}

AgentControl::~AgentControl() = default;

void AgentControl::Load(const QString& name, const QString& file) {
    // Load("Genie") and Load("genie") share one key, so the second fails as already loaded.
    const QString key = name.toLower();
    if (key.isEmpty())
        throw PlatformError("a character needs a name");
    if (m_loaded.count(key))
        throw PlatformError(QString("the character \"%1\" is already loaded").arg(name));
    // If reading fails, the PlatformError propagates and nothing is added.
    AgentFile data = AgentFile::load(m_paths.resolve(file), AgentFile::Decoding::OnFirstUse);
    auto character = std::make_unique<AgentCharacter>(name, std::move(data));
    character->setOrigin(m_origin);
    m_loaded[key] = std::move(character);
}

void AgentControl::setOrigin(QPoint origin) {
    m_origin = origin;
    // Only loaded characters follow; retired ones have no window to move.
    for (const auto& [key, character] : m_loaded)
        character->setOrigin(origin);
}

void AgentControl::Unload(const QString& name) {
    const auto it = m_loaded.find(name.toLower());
    // Unloading an unknown name is silently ignored.
    if (it == m_loaded.end())
        return;
    it->second->retire();
    // The caller may still hold the object: keep it so that it can say it is gone.
    m_unloaded.push_back(std::move(it->second));
    m_loaded.erase(it);
}

IAgentCharacter& AgentControl::Characters(const QString& name) {
    // Only loaded characters are found; unloaded ones count as not loaded.
    if (AgentCharacter* character = find(name))
        return *character;
    throw PlatformError(QString("the character \"%1\" is not loaded").arg(name));
}

AgentCharacter* AgentControl::find(const QString& name) const {
    const auto it = m_loaded.find(name.toLower());
    return it == m_loaded.end() ? nullptr : it->second.get();
}

} // namespace platform
