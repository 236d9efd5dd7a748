// The counter behind TDriverCab::NetworkId, reset with the world.
#pragma once

// The next network id a cab is given is 1 again: the world's teardown calls it, so that a load
// which follows numbers its cabs as a new process (a peer that joins) does.
void reset_cab_network_ids();
