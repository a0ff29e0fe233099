# -*- coding: utf-8 -*-
# The options every quorva.kvt module shares.

from __future__ import absolute_import, division, print_function

__metaclass__ = type


class ModuleDocFragment(object):
    DOCUMENTATION = r'''
options:
  host:
    description:
      - Address or name of the device.
    type: str
    required: true
  port:
    description:
      - TCP port of the device.
    type: int
    default: 81
  password:
    description:
      - Device password (1 to 10 characters).
      - Taken from the environment variable C(QUORVA_PASSWORD) when not given.
      - Handed to quorva-cli in its environment, never on its command line.
    type: str
  timeout:
    description:
      - Seconds one quorva-cli run may take before the task fails.
    type: int
    default: 120
  quorva_cli:
    description:
      - Path of the quorva-cli program; by default C(quorva-cli) is looked up in C(PATH).
    type: path
notes:
  - "Runs on the controller; use C(connection: local) (or C(delegate_to: localhost))."
  - A failure is the one-line message quorva-cli printed, with its exit code as C(rc).
requirements:
  - quorva-cli with --json
'''
