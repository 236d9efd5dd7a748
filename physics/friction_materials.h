// Friction materials of brake blocks and discs (TFricMat and its kinds), chosen by code.
#pragma once

#include <memory>

// A friction material: the coefficient for a force per block (or pad) n in kN and a speed v in
// km/h. Every coefficient is at least 0, so a brake never pushes.
class TFricMat {
public:
    virtual ~TFricMat() = default;
    virtual double GetFrictionCoefficient(double n, double v) const = 0;
};

class TP10Bgu : public TFricMat {
public:
    double GetFrictionCoefficient(double n, double v) const override;
};

class TP10Bg : public TFricMat {
public:
    double GetFrictionCoefficient(double n, double v) const override;
};

class TDisk1 : public TFricMat {
public:
    double GetFrictionCoefficient(double n, double v) const override;
};

class TDisk2 : public TFricMat {
public:
    double GetFrictionCoefficient(double n, double v) const override;
};

class TFR513 : public TFricMat {
public:
    double GetFrictionCoefficient(double n, double v) const override;
};

class TCosid : public TFricMat {
public:
    double GetFrictionCoefficient(double n, double v) const override;
};

class TP10yBg : public TFricMat {
public:
    double GetFrictionCoefficient(double n, double v) const override;
};

class TP10yBgu : public TFricMat {
public:
    double GetFrictionCoefficient(double n, double v) const override;
};

class TFR510 : public TFricMat {
public:
    double GetFrictionCoefficient(double n, double v) const override;
};

// The material of every code without one of its own (0 included).
class TP10 : public TFricMat {
public:
    double GetFrictionCoefficient(double n, double v) const override;
};

// Codes of the brake-material parameter ("BM"); bit 0x80 marks a magnetic track brake and does
// not change the material.
namespace friction_material {
constexpr int p10 = 0;
constexpr int p10_bgu = 1;
constexpr int p10_bg = 2;
constexpr int disk1 = 9;
constexpr int disk2 = 10;
constexpr int fr513 = 11;
constexpr int cosid = 12;
constexpr int p10y_bg = 15;
constexpr int p10y_bgu = 16;
constexpr int fr510 = 17;
constexpr int magnetic_brake_bit = 0x80;
constexpr int code_mask = 0x7F;
} // namespace friction_material

// The material of a brake-material code; only its low seven bits count.
std::shared_ptr<TFricMat> make_friction_material(int code);
