#!/usr/bin/python
# -*- coding: utf-8 -*-

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r'''
---
module: kvt_firmware
short_description: Programs a firmware image into a KVT device when its release differs
description:
  - Reads the release of a firmware image (C(quorva-cli firmware info)) and of the firmware
    the device runs (C(firmware version)); programs the image (C(firmware push --yes)) only
    when they differ.
  - In check mode nothing is sent; the task reports whether the device would be programmed.
version_added: 1.0.0
author:
  - QUORVA developers
options:
  src:
    description:
      - The firmware image on the controller.
    type: path
    required: true
extends_documentation_fragment:
  - quorva.kvt.kvt
'''

EXAMPLES = r'''
- name: Bring the site to one release
  quorva.kvt.kvt_firmware:
    host: "{{ ansible_host }}"
    password: "{{ kvt_password }}"
    src: files/kvt-3.2.0.bin
'''

RETURN = r'''
release_before:
  description: The release the device ran.
  returned: always
  type: str
  sample: 3.1.7
release_image:
  description: The release of the image.
  returned: always
  type: str
  sample: 3.2.0
'''

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.quorva.kvt.plugins.module_utils.kvt import Kvt, common_args


def main():
    module = AnsibleModule(argument_spec=common_args(src=dict(type='path', required=True)),
                           supports_check_mode=True)
    kvt = Kvt(module)
    src = module.params['src']
    image = kvt.run(['firmware', 'info', src], device=False)[1]
    device = kvt.run(['firmware', 'version'])[1]
    changed = image.get('release') != device.get('release')
    result = dict(changed=changed, release_before=device.get('release'),
                  release_image=image.get('release'))
    if changed and module._diff:
        result['diff'] = dict(before='release=%s\n' % device.get('release'),
                              after='release=%s\n' % image.get('release'))
    if changed and not module.check_mode:
        kvt.run(['firmware', 'push', src, '--yes'], parse=False)
    module.exit_json(**result)


if __name__ == '__main__':
    main()
