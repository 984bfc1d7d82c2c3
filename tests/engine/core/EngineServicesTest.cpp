#include <gtest/gtest.h>

#include "engine/core/EngineServices.h"
#include "engine/core/Random.h"

TEST(EngineServices, OneObjectWhoseServicesStayTheSame)
{
    krv::CEngineServices& services = krv::CEngineServices::instance();
    EXPECT_EQ(&krv::CEngineServices::instance(), &services);
    krv::core::CRandomGenerator* random = services.getRandomGenerator();
    ASSERT_NE(random, nullptr);
    EXPECT_EQ(services.getRandomGenerator(), random);
    // The getter adds no reference: the services object holds the only one.
    EXPECT_EQ(random->getReferenceCount(), 1);
}

TEST(EngineServices, RandomGeneratorStartsWithTheDefaultSeeds)
{
    // Each test runs in a process of its own, so nothing has drawn from the generator yet.
    krv::core::CRandomGenerator* random = krv::CEngineServices::instance().getRandomGenerator();
    EXPECT_EQ(random->next(), 3499211612u);
    krv::core::CRandomGenerator fresh;
    EXPECT_EQ(random->nextMwc(), fresh.nextMwc());
}
