#include "engine/core/EngineServices.h"

#include "engine/core/Random.h"

namespace krv
{

CEngineServices& CEngineServices::instance()
{
    static CEngineServices services;
    return services;
}

CEngineServices::CEngineServices()
{
    // Each service starts with the one reference this object owns.
    m_randomGenerator = new core::CRandomGenerator();
}

CEngineServices::~CEngineServices()
{
    // A service someone else still holds lives on until its last release.
    safeDrop(m_randomGenerator);
}

} // namespace krv
