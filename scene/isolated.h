// TIsolated: named isolated track circuits (and areas of them), counting the axle points inside.
#pragma once

#include <string>

class basic_event;
class TMemCell;
class TDynamicObject;

class TIsolated {
public:
    explicit TIsolated(std::string circuit_name);

    // The circuit of exactly that name, or a new one at the head of the list.
    static TIsolated *FindOrCreate(std::string const &circuit_name);
    // Type 11 when the named circuit is occupied, else 10 (also for an unknown name).
    static void ReportState(std::string const &circuit_name);
    // Every circuit in list order, then "none" with type 10.
    static void ReportAll();
    // Binding after loading: events, and the cell of each circuit's name (made when missing).
    static void BindAll();

    void BindEvents();
    // Counts points in (+1) or out (-1), here and in every area above.
    void Modify(int delta, TDynamicObject *vehicle);

    std::string name;
    basic_event *BusyEvent = nullptr;
    basic_event *FreeEvent = nullptr;
    basic_event *IncEvent = nullptr;
    basic_event *DecEvent = nullptr;
    TMemCell *MemCell = nullptr;
    int Counter = 0; // occupied while above 0
    TIsolated *NextCircuit = nullptr;
    TIsolated *Area = nullptr;

private:
    void modify_level(int delta, TDynamicObject *vehicle);
    void become_free(TDynamicObject *vehicle);
    void become_busy(TDynamicObject *vehicle);
    std::string busy_report_name(TDynamicObject const *vehicle) const;
    void set_cell_bits(bool busy);
};

// Every circuit of the scenario, newest first; owns them.
class isolated_circuit_list {
public:
    isolated_circuit_list() = default;
    ~isolated_circuit_list();
    isolated_circuit_list(isolated_circuit_list const &) = delete;
    isolated_circuit_list &operator=(isolated_circuit_list const &) = delete;

    TIsolated *first() const { return head; }
    TIsolated *find(std::string const &circuit_name) const;
    TIsolated *create(std::string const &circuit_name);
    // Deletes every circuit (scenario unload).
    void clear();

private:
    TIsolated *head = nullptr;
};

extern isolated_circuit_list isolated_list;
