# Keeps what the user types from being run, by make or by the shell.

MAKEFLAGS += --no-builtin-rules
ifeq ($(MAKELEVEL),0)
MAKEFLAGS += -j$(shell nproc)
endif
.DELETE_ON_ERROR:

# These may hold anything. They reach recipes only through the environment, as "$$KERNEL".
free_settings := KERNEL STREAM LOAD_ADDRESS LINK_ADDRESS UART_BASE

# These become parts of rules and commands, so each must be one plain word.
plain_settings := BUILD CROSS_COMPILE LZMA_SDK LINUX_SOURCE

define take_literally
ifneq ($(origin $1),file)
override $1 := $$(value $1)
endif
export $1
endef
$(foreach name,$(free_settings) $(plain_settings),$(eval $(call take_literally,$(name))))
export CXX

special := ' " ` \ $$ ; & | < > ( ) { } [ ] * ? \# % : =
is_not_plain = $(strip $(word 2,[$1]) $(filter -% ~% @% +%,$1) $(foreach c,$(special),$(findstring $c,$1)))
$(foreach name,$(plain_settings),$(if $(call is_not_plain,$($(name))),\
  $(error $(name) '$($(name))' must not start with any of - ~ @ +, nor hold a space or any of $(special))))

ifeq ($(BUILD),)
$(error BUILD must name a folder)
endif
ifneq ($(and $(KERNEL),$(STREAM)),)
$(error Give either KERNEL ('$(KERNEL)') or STREAM ('$(STREAM)'), not both)
endif
ifeq ($(KERNEL)$(STREAM)$(filter image,$(MAKECMDGOALS)),image)
$(error 'make image' needs KERNEL=file (a raw kernel) or STREAM=file (a compressed one))
endif
