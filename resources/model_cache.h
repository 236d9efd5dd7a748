// The model cache: every 3-D model is loaded once and shared by name; failures are remembered.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>

class TModel3d;

class model_cache {
public:
    // Starts with entry 0, which stands for every failure.
    model_cache();
    ~model_cache();
    model_cache(model_cache const &) = delete;
    model_cache &operator=(model_cache const &) = delete;

    // The process-wide cache's model of the name, loading it on the first request; null for a
    // missing or bad model. u != 0 asks for a copy shared only by requests with the same u.
    // Nothing is thrown. The model lives until the world is torn down.
    static TModel3d *find_or_load(std::string const &name, bool dynamic, bool log_errors = true, int u = 0);
    // The process-wide cache.
    static model_cache &instance();

    // The same on this cache.
    TModel3d *fetch(std::string const &name, bool dynamic, bool log_errors, int u);
    // Frees every model and forgets every failure, back to entry 0 alone; no model pointer may
    // be held any more. The world teardown calls it, so that a later load reads the files again.
    void clear();

private:
    struct entry {
        std::shared_ptr<TModel3d> model;
        std::string path; // where it was loaded from, without extension
    };

    TModel3d *find(std::string const &key) const;
    // The base name found as base or models/base, .e3d before .t3d; empty when none opens.
    static std::string locate(std::string const &base);
    TModel3d *load(std::string const &located, std::string const &suffix, bool dynamic);

    // Positions never change: entries are only appended or removed at the back.
    std::deque<entry> entries;
    std::unordered_map<std::string, unsigned> index;
};
