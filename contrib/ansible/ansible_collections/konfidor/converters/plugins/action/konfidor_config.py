# -*- coding: utf-8 -*-
# Copyright: (c) 2026, Konfidor developers
# Licence: proprietary, see LICENSE in the collection.
#
# Gives the module konfidor_config the host's connection variables as its defaults.

from __future__ import (absolute_import, division, print_function)
__metaclass__ = type

from ansible_collections.konfidor.converters.plugins.plugin_utils.connection_defaults import ConverterAction


class ActionModule(ConverterAction):
    pass
