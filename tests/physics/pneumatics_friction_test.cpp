// Friction materials: coefficients, the clamp at 0 and the selection by code.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <typeinfo>

#include "physics/friction_materials.h"

namespace {

TEST(FrictionMaterial, CoefficientsAtTwoPoints)
{
    struct Case { int code; double at_rest, loaded_fast; };
    // at_rest: N 0 kN, V 0 km/h; loaded_fast: N 20 kN, V 100 km/h
    const Case cases[] = {
        {1, 0.449, 0.112592},  {2, 0.451, 0.100960},  {9, 0.2375, 0.1172},
        {10, 0.27, 0.27},      {11, 0.3, 0.219},      {12, 0.27, 0.27},
        {15, 0.41, 0.092857},  {16, 0.41, 0.097823},  {17, 0.15, 0.15},
        {0, 0.6, 0.101538},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const auto material = make_friction_material(c.code);
        EXPECT_NEAR(material->GetFrictionCoefficient(0.0, 0.0), c.at_rest, 1e-6);
        EXPECT_NEAR(material->GetFrictionCoefficient(20.0, 100.0), c.loaded_fast, 1e-6);
    }
}

TEST(FrictionMaterial, SelectionByCode)
{
    struct Case { int code; const std::type_info &type; };
    const Case cases[] = {
        {0, typeid(TP10)},      {1, typeid(TP10Bgu)},   {2, typeid(TP10Bg)},
        {9, typeid(TDisk1)},    {137, typeid(TDisk1)},  {10, typeid(TDisk2)},
        {11, typeid(TFR513)},   {12, typeid(TCosid)},   {15, typeid(TP10yBg)},
        {16, typeid(TP10yBgu)}, {17, typeid(TFR510)},   {3, typeid(TP10)},
        {130, typeid(TP10Bg)},  {-1, typeid(TP10)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const auto material = make_friction_material(c.code);
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(typeid(*material), c.type);
    }
}

TEST(FrictionMaterial, NeverNegative)
{
    // Disk1 falls below 0 above about 27.6 kN per pad, FR513 above about 370 km/h
    EXPECT_GT(TDisk1().GetFrictionCoefficient(27.0, 0.0), 0.0);
    EXPECT_EQ(TDisk1().GetFrictionCoefficient(30.0, 0.0), 0.0);
    EXPECT_EQ(TDisk1().GetFrictionCoefficient(200.0, 0.0), 0.0);
    EXPECT_EQ(TFR513().GetFrictionCoefficient(0.0, 400.0), 0.0);
}

TEST(FrictionMaterial, NegativeInputsStayFinite)
{
    // a negative block force or a signed speed must not reach TP10's divisors (zero at
    // N = -12.5, V = -20) or blow up the exponentials
    for (int code : {0, 1, 2, 9, 11, 15, 16}) {
        SCOPED_TRACE(code);
        const auto material = make_friction_material(code);
        for (double n : {-12.5, -50.0}) {
            const double mu = material->GetFrictionCoefficient(n, -20.0);
            EXPECT_TRUE(std::isfinite(mu));
            EXPECT_GE(mu, 0.0);
            EXPECT_LE(mu, 1.0);
        }
        EXPECT_DOUBLE_EQ(material->GetFrictionCoefficient(5.0, -60.0),
                         material->GetFrictionCoefficient(5.0, 60.0));
    }
}

} // namespace
