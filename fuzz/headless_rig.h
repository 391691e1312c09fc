// One headless machine for all of a fuzz target's inputs: its megabyte of
// memory is costly to make. Each input gets a fresh host (clock and keys),
// screen and keyboard.
#pragma once

#include <new>

#include "platform/headless/headless_host.h"
#include "platform/machine/machine.h"

class HeadlessRig {
 public:
  platform::Machine& fresh() {
    host_.~HeadlessHost();
    new (&host_) platform::HeadlessHost();
    machine_.vga = platform::VgaText{};
    machine_.keyboard = platform::Keyboard{};
    host_.attach(machine_.vga, machine_.keyboard);
    return machine_;
  }
  platform::HeadlessHost& host() { return host_; }

 private:
  platform::HeadlessHost host_;
  platform::Machine machine_{host_};
};
