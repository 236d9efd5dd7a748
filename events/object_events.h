// The event kinds that act on scenery objects: model animations, lights and textures, switches, track speeds, voltage, visibility and friction.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "events/basic_event.h"

class TAnimContainer;
class TMemCell;

// Starts a rotation or translation of one sub-model of each target model.
class animation_event : public basic_event {
public:
    animation_event() = default;
    ~animation_event() override;

    void init() override;
    std::string type() const override { return "animation"; }

    // 0 none, 1 rotate, 2 translate, 4 data file, 8 digital.
    std::int32_t animation_kind = 0;
    // Rotate and translate: the target vector, then the speed.
    std::array<double, 4> animation_values{};
    std::string submodel_name;
    // Weak: a container whose model is gone drops out at the next run.
    std::vector<std::weak_ptr<TAnimContainer>> containers;
    std::string data_file; // the ".vmd" name as read
    std::uint64_t data_size = 0;
    std::unique_ptr<std::byte[]> data; // the file's bytes; none when it could not be read

protected:
    void deserialize_type(cParser &input, scene::scratch_data &scratch) override;
    void run_type() override;
    void export_type(std::ostream &stream) const override;

private:
    void load_data_file(std::string const &file_name);
};

// Sets up to eight light states of each target model.
class lights_event : public basic_event {
public:
    static constexpr std::size_t light_count = 8;

    lights_event();

    void init() override;
    std::string type() const override { return "lights"; }

    // A NaN ends the list; exactly -1 keeps that light as it is.
    std::array<float, light_count> light_states;

protected:
    void deserialize_type(cParser &input, scene::scratch_data &scratch) override;
    void run_type() override;
    void export_type(std::ostream &stream) const override;
};

// Puts a material into a replaceable-texture slot of each target model.
class texture_event : public basic_event {
public:
    texture_event() = default;

    void init() override;
    std::string type() const override { return "texture"; }

    std::int32_t skin_slot = 1; // 1..4
    std::string material_name;
    // Its text and values fill the placeholders (p1) (p2) (p3) of the material name.
    TMemCell *data_cell = nullptr; // not owning
    std::string data_cell_name = "none";

protected:
    void deserialize_type(cParser &input, scene::scratch_data &scratch) override;
    void run_type() override;
    void export_type(std::ostream &stream) const override;

private:
    std::string resolved_material_name() const;
};

// Sets the state of each target switch or turntable.
class switch_event : public basic_event {
public:
    switch_event() = default;

    void init() override;
    std::string type() const override { return "switch"; }

    std::int32_t state = 0;
    float switch_param_1 = -1.f; // negative: not given
    float switch_param_2 = -1.f;

protected:
    void deserialize_type(cParser &input, scene::scratch_data &scratch) override;
    void run_type() override;
    void export_type(std::ostream &stream) const override;
};

// Sets the speed limit of each target track.
class track_event : public basic_event {
public:
    track_event() = default;

    void init() override;
    std::string type() const override { return "trackvel"; }

    float value = 0.f; // km/h

protected:
    void deserialize_type(cParser &input, scene::scratch_data &scratch) override;
    void run_type() override;
    void export_type(std::ostream &stream) const override;
};

// Sets the nominal voltage of each target power source.
class voltage_event : public basic_event {
public:
    voltage_event() = default;

    void init() override;
    std::string type() const override { return "voltage"; }

    float value = -1.f;

protected:
    void deserialize_type(cParser &input, scene::scratch_data &scratch) override;
    void run_type() override;
    void export_type(std::ostream &stream) const override;
};

// Shows or hides each target: a model, a track or an overhead wire, found in that order.
class visible_event : public basic_event {
public:
    visible_event() = default;

    void init() override;
    std::string type() const override { return "visible"; }

    bool visible = true;

protected:
    void deserialize_type(cParser &input, scene::scratch_data &scratch) override;
    void run_type() override;
    void export_type(std::ostream &stream) const override;
};

// Sets the global rail friction factor; has no targets.
class friction_event : public basic_event {
public:
    friction_event() = default;

    void init() override {}
    std::string type() const override { return "friction"; }

    float value = -1.f;

protected:
    void deserialize_type(cParser &input, scene::scratch_data &scratch) override;
    void run_type() override;
    void export_type(std::ostream &stream) const override;
};
