// The ESt3/ESt4-type distributor valve TNESt3, configured from its type text, with its relays.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "physics/brake.h"

class TReservoir;
class TPrzekladnik;

// Stepped like TEStED without a dynamic share or a rapid factor: the impulse chamber drives the
// cylinder through the main relay, an optional second relay and the load relay.
class TNESt3 : public TBrake {
public:
    double RelayRatio = -1.0; // 0.7 for the ESt3 valves
    std::shared_ptr<TPrzekladnik> MainRelay;
    std::shared_ptr<TPrzekladnik> SecondRelay; // may be null
    std::shared_ptr<TPrzekladnik> LoadRelay;
    double TareMass = 0.0;
    double LoadedMass = 0.0;
    double TarePressure = 0.0;
    double LoadFactor = 1.0;
    double LocalPressure = 0.0;

    std::shared_ptr<TReservoir> ControlRes;          // capacity 15
    std::shared_ptr<TReservoir> IntermediateChamber; // capacity 5
    std::shared_ptr<TReservoir> ImpulseChamber;      // capacity 1; the TRapid itself when fitted
    std::array<double, 11> Orifices{};
    double CylinderRatio = 0.0;
    bool QuickBlock = false;
    bool Closing = false;
    bool AntiSlipRelay = false; // "-s216": the anti-slip rules apply
    bool HBG300 = false;        // the HBG300 variant (its sizes are not modelled)
    bool DiscMaterial = false;  // the friction material is TDisk1 or TDisk2

    TNESt3(double max_bp, double bcr, double bcd, double bvv, int bcn, int brake_delays,
           int material_code, int n_axles, int n_blocks_per_axle);

    // size: the valve size ("Size"); type_text: the brake-valve name, e.g. "ESt3AL2".
    void SetUpFromType(int size, const std::string &type_text);

    void InitPressures(double pipe, double main_pipe, double low_pipe, double cylinder,
                       int delay_mode) override;
    double GetPipeFlow(double pipe, double dt, double speed) override;
    void SetLoadData(double tare_mass, double loaded_mass, double tare_pressure) override;
    void SetLocalBrakePressure(double pressure) override;
    void SetLoadMass(double mass) override;
    void EmptyReservoirs() override;

    // The cylinder pressure the relays ask for from the impulse chamber.
    double RelayOutput() const;
};
