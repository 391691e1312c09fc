// One headless machine for all of a fuzz target's inputs: its megabyte of
// memory is costly to make. Each input gets a fresh host (clock and keys),
// screen and keyboard.
#pragma once

#include <new>

#include "platform/headless/headless_host.h"
#include "platform/machine/machine.h"

class HeadlessRig {
 public:
  platform::machine::Machine& fresh() {
    host_.~HeadlessHost();
    new (&host_) platform::headless::HeadlessHost();
    machine_.vga = platform::machine::VgaText{};
    machine_.keyboard = platform::machine::Keyboard{};
    host_.attach(machine_.vga, machine_.keyboard);
    return machine_;
  }
  platform::headless::HeadlessHost& host() { return host_; }

 private:
  platform::headless::HeadlessHost host_;
  platform::machine::Machine machine_{host_};
};
