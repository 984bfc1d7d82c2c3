/*
 * Looks application texts up in a borrowed property collection at each call, keeping no copy.
 */
#include "engine/device/ApplicationFileSystem.h"

#include "engine/properties/PropertyCollection.h"

namespace krv
{

CApplicationFileSystem::CApplicationFileSystem(const CPropertyCollection* applicationProperties)
    : m_applicationProperties(applicationProperties)
{
}

core::CStringW CApplicationFileSystem::getApplicationText(const char* propertyName) const
{
    // Only a null collection is handled here; an unknown name is left to getStringW.
    return m_applicationProperties != nullptr
               ? m_applicationProperties->getStringW(core::CString(propertyName))
               : core::CStringW();
}

} // namespace krv
